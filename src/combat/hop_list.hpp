#pragma once
// The follow-up shots of a flight pass (chain and bounce hops, deflected copies, sparks), held
// until the pass ends and then appended to the shots in flight.

#include <vector>

#include "combat/projectile.hpp"
#include "core/fault.hpp"

namespace skirmosim::combat {

// One owner at a time: a second borrow is an internal fault.
class HopList {
 public:
  class Borrow {
   public:
    explicit Borrow(HopList& l) : list_(&l) {
      require(!l.borrowed_, "the hop list is already borrowed");
      l.borrowed_ = true;
    }
    ~Borrow() { list_->borrowed_ = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    std::vector<state::Projectile>& operator*() { return list_->shots_; }
    std::vector<state::Projectile>* operator->() { return &list_->shots_; }

   private:
    HopList* list_;
  };
  Borrow borrow() { return Borrow(*this); }
  // The shots made so far, taken out; the list is left empty.
  std::vector<state::Projectile> take() {
    require(!borrowed_, "the hop list is taken while borrowed");
    std::vector<state::Projectile> out;
    out.swap(shots_);
    return out;
  }
  bool empty() const { return shots_.empty(); }

 private:
  std::vector<state::Projectile> shots_;
  bool borrowed_ = false;
};

}  // namespace skirmosim::combat
