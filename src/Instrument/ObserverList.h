#pragma once
// The ordered list of an instrument's observers. It does not own them; each
// observer detaches itself in its own destructor.
#include <algorithm>
#include <vector>

template <class Observer>
class ObserverList {
public:
    // Whether the observer may be attached: not null and not yet in the list.
    // The instrument then calls it with its current values and appends it.
    bool canAttach(const Observer* observer) const {
        return observer != nullptr && std::find(list.begin(), list.end(), observer) == list.end();
    }
    void append(Observer* observer) { list.push_back(observer); }
    // Removes every occurrence.
    void detach(const Observer* observer) { std::erase(list, observer); }
    void clear() { list.clear(); }
    std::size_t size() const { return list.size(); }

    // Calls f(observer) for each, in attach order.
    template <class F>
    void forEach(F&& f) const {
        for (std::size_t i = 0; i < list.size(); ++i) f(*list[i]);
    }

private:
    std::vector<Observer*> list;
};
