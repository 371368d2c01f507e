"""The workers of the edge and member sweeps: processes fed one job at a time under a memory cap,
each reading the sweep's saved battles from a file, so that a crash, a runaway allocation or a
tick that does not end costs one job, not the sweep; and the command line both sweeps share.

A worker is the sweep's own module run with `--worker FILE`; the package's folder is put on its
path, so it runs from wherever the sweep was started.
"""

import argparse
import json
import os
import pathlib
import resource
import select
import subprocess
import sys
import time

# The folder that holds the package.
TOOLS = pathlib.Path(__file__).resolve().parents[1]

# The records of a failed job.
FAILURES = ("fault", "crash", "memory", "hung", "save refused", "step refused")


def arguments(doc, workers, instances, timeout):
    """The command line of a worker sweep, with its own defaults; the sweep adds its own."""
    ap = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    ap.add_argument("--worker", help=argparse.SUPPRESS)
    ap.add_argument("--workers", type=int, default=workers)
    ap.add_argument("--instances", type=int, default=instances)
    ap.add_argument("--ticks", type=int, default=300)
    ap.add_argument("--memory", type=int, default=2 << 30, help="bytes a worker may map")
    ap.add_argument("--timeout", type=float, default=timeout,
                    help="seconds of silence a job has")
    ap.add_argument("--records", help="a file to write every result to, as JSON lines")
    return ap


def write_seeds(path, blobs):
    """Writes the saved battles, (name, blob, ...), for the workers to read."""
    with open(path, "w", encoding="utf-8") as f:
        json.dump([(b[0], b[1].decode(), *b[2:]) for b in blobs], f)


def serve(seed_file, memory, run_job):
    """A worker's loop: under the memory cap, runs `run_job(blobs, job, out)` on each job read
    from stdin, writing its progress and results as JSON lines."""
    resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
    with open(seed_file, encoding="utf-8") as f:
        blobs = [(b[0], b[1].encode(), *b[2:]) for b in json.load(f)]

    def out(record):
        sys.stdout.write(json.dumps(record) + "\n")
        sys.stdout.flush()

    for line in sys.stdin:
        job = json.loads(line)
        out({"begin": job})
        run_job(blobs, job, out)
        out({"end": True})


class Pool:
    """Worker processes of the module `module` fed one job at a time; a worker that dies or
    outlives `timeout` seconds of silence is replaced, its job recorded as a crash or a hang."""

    def __init__(self, module, seed_file, names, workers, ticks, memory, timeout):
        self.args = [sys.executable, "-m", module, "--worker", seed_file,
                     "--ticks", str(ticks), "--memory", str(memory)]
        path = os.environ.get("PYTHONPATH")
        self.env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(TOOLS)] + ([path] if path
                                                                                 else [])))
        self.names, self.size, self.timeout = names, workers, timeout

    def spawn(self):
        p = subprocess.Popen(self.args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, env=self.env)
        return {"proc": p, "job": None, "last": None, "seen": time.monotonic(), "buf": b""}

    def feed(self, s, record):
        """Reads what the worker wrote; False once it has died."""
        data = os.read(s["proc"].stdout.fileno(), 1 << 16)
        if not data:
            return False
        s["seen"] = time.monotonic()
        s["buf"] += data
        *lines, s["buf"] = s["buf"].split(b"\n")
        for line in lines:
            msg = json.loads(line)
            if "progress" in msg:
                s["last"] = msg
            elif "end" in msg:
                s["job"], s["last"] = None, None
            elif "result" in msg:
                record(msg)
        return True

    def run(self, jobs, record, report=None):
        todo = list(jobs)
        slots = [self.spawn() for _ in range(min(self.size, len(todo)))]
        while todo or any(s["job"] for s in slots):
            for k, s in enumerate(slots):
                if s["job"] is None and todo:
                    if report and len(todo) % 500 == 0:
                        report(f"{len(jobs) - len(todo)} of {len(jobs)} jobs given out")
                    s["job"] = todo.pop(0)
                    s["seen"] = time.monotonic()
                    s["proc"].stdin.write((json.dumps(s["job"]) + "\n").encode())
                    s["proc"].stdin.flush()
            busy = [s for s in slots if s["job"]]
            ready, _, _ = select.select([s["proc"].stdout for s in busy], [], [], 1.0)
            for s in busy:
                if s["proc"].stdout in ready:
                    if not self.feed(s, record):
                        self.lost(s, "crash", f"exit {s['proc'].wait()}", record)
                elif time.monotonic() - s["seen"] > self.timeout:
                    s["proc"].kill()
                    s["proc"].wait()
                    self.lost(s, "hung", f"silent for {self.timeout} s", record)
            for k, s in enumerate(slots):
                if s["proc"].poll() is not None and s["job"] is None and todo:
                    slots[k] = self.spawn()
        for s in slots:
            s["proc"].stdin.close()
            s["proc"].wait()

    def lost(self, s, kind, why, record):
        # A member case names its save by its index; a calibration case names its recipe.
        name, n, path = s["job"]
        last = s["last"] or {}
        record({"result": kind, "member": name, "seed": self.names[n] if isinstance(n, int)
                else n, "path": path, "value": last.get("value"),
                "text": f"{why}, while it ran {last.get('progress')}"})
        s["job"], s["last"] = None, None
        if s["proc"].poll() is None:
            s["proc"].kill()
            s["proc"].wait()


def run_pool(module, blobs, jobs, workers, ticks, memory, timeout, report=None, seed_file=None,
             prefix="sweep"):
    """The records of the jobs run by workers of `module` on the saved battles (written to a file
    of their own unless `seed_file` holds them already)."""
    own = seed_file is None
    if own:
        seed_file = f"/tmp/{prefix}_seeds_{os.getpid()}.json"
        write_seeds(seed_file, blobs)
    records = []
    try:
        Pool(module, seed_file, [b[0] for b in blobs], workers, ticks, memory, timeout).run(
            jobs, records.append, report)
    finally:
        if own:
            os.remove(seed_file)
    return records
