#pragma once
// What a wrapper of the automation interface reaches: a system object it does not own, watched
// through the control block of its owner's std::shared_ptr. The owner hands the object out with
// the aliasing constructor of its own pointer (an element's pointer aliased to one of its
// categories, the hub's pointer to a cached list), so a wrapper kept after the owner was freed
// (Reset, ResetOrdine, the release of an element or of the root object) gets an error instead of
// reaching freed memory.
//
// Some owners free entries of a list while they themselves live on: a dressing rebuilds its
// categories when the article changes, a technical sheet refills its values. A target taken from
// such a list also carries the test that it is still an entry of that list, of the generation it
// was taken from (a new object may be made at a freed one's address); every use runs the tests of
// the targets it came from, outermost first, while the owner is held.
#include "automation/ObjectLifetime.h"
#include "platform/com/MemberBoundary.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace automation {

// A 0-based position a caller asked of a list of PCount entries: outside it, the lists' index error.
inline void ControllaIndice(std::int32_t PIndice, std::size_t PCount) {
    if (PIndice < 0 || static_cast<std::size_t>(PIndice) >= PCount)
        throw rtl::EListError("List index out of bounds (" + std::to_string(PIndice) + ")");
}

// Whether a target is still part of what it was taken from (null: always).
using TargetCheck = std::shared_ptr<const std::function<bool()>>;

// The check of an inner target: the outer one's first, then its own.
inline TargetCheck CombineChecks(TargetCheck outer, std::function<bool()> own) {
    if (!own) return outer;
    if (!outer) return std::make_shared<const std::function<bool()>>(std::move(own));
    return std::make_shared<const std::function<bool()>>(
        [outer = std::move(outer), own = std::move(own)] { return (*outer)() && own(); });
}

template <class T> class Target {
public:
    // No object (a value wrapper that carries no category).
    Target() = default;
    // The object as its owner hands it out.
    explicit Target(std::weak_ptr<T> object, TargetCheck check = nullptr)
        : object_(std::move(object)), check_(std::move(check)), set_(true) {}
    // The same, from the owner's pointer aliased to the object.
    explicit Target(const std::shared_ptr<T>& object) : object_(object), set_(static_cast<bool>(object)) {}

    // Whether this target names an object at all (freed or not).
    bool Set() const { return set_; }

    // The object for the length of one call, its owner held; a failure (E_UNEXPECTED with
    // kOggettoLiberato, the text of automation/ObjectLifetime.h) when the object was freed.
    std::shared_ptr<T> Lock() const {
        std::shared_ptr<T> object = object_.lock();
        if (!object || (check_ && !(*check_)())) throw com::ComError(E_UNEXPECTED, kOggettoLiberato);
        return object;
    }

    // An object inside this one (`locked` is this target's object, just locked): the same owner;
    // valid while this one is and, when given, while `still` holds.
    template <class U>
    Target<U> Inner(const std::shared_ptr<T>& locked, U* inner, std::function<bool()> still = {}) const {
        return Target<U>(std::weak_ptr<U>(std::shared_ptr<U>(locked, inner)),
                         CombineChecks(check_, std::move(still)));
    }

    // An entry of this list (one of the system's string lists) that the owner may free while it
    // lives, when it fills the list again: valid while this list is, has freed no object since
    // (its generation) and still holds the entry.
    template <class U> Target<U> Entry(const std::shared_ptr<T>& locked, U* entry) const {
        const T* list = locked.get();
        const auto generation = list->Generation();
        return Inner(locked, entry, [list, entry, generation] {
            return list->Generation() == generation && list->IndexOfObject(entry) >= 0;
        });
    }

private:
    std::weak_ptr<T> object_;
    TargetCheck check_;
    bool set_ = false;
};

} // namespace automation
