#pragma once
// The base lock around one change of a Hudson board (the changing operations
// and the repairs at open share it).

#include "msgbase/hudson/hudson_base.h"

// Takes the base lock for one operation unless this object holds it already
// (a caller that locked around several changes keeps its lock).
class HudsonBase::Lock {
public:
    explicit Lock(HudsonBase& base) : base_(base) {
        if (base_.baseLocked) {
            held_ = true;
        } else {
            held_ = base_.lockBase(1) == 1;
            took_ = held_;
        }
    }
    ~Lock() {
        if (took_) base_.lockBase(0);
    }
    bool held() const { return held_; }

private:
    HudsonBase& base_;
    bool held_ = false;
    bool took_ = false;
};
