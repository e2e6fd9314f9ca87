#pragma once
// An outside engine the program reaches through an interface: the one put in
// place by a ScopedInstall (tests and benchmarks put their doubles there), else
// the stand-in the interface's own installed...() function falls back to.
namespace zelvo::platform {

template <class Interface>
class ScopedInstall {
public:
    // Puts the service in place for the scope's lifetime; scopes nest.
    explicit ScopedInstall(Interface& service) : m_previous(slot()) { slot() = &service; }
    ~ScopedInstall() { slot() = m_previous; }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

    // The service in place, or the stand-in when none is.
    static Interface& installedOr(Interface& standIn) { return slot() != nullptr ? *slot() : standIn; }

private:
    static Interface*& slot() {
        static Interface* current = nullptr;
        return current;
    }

    Interface* m_previous;
};

} // namespace zelvo::platform
