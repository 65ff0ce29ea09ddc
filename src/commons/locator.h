#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// Process-wide registry from a type to its one instance. An instance is either
// given at registration or created by a factory on first lookup. Looking up an
// unregistered type is a programming error.
class Locator {
public:
    template<typename T>
    void registerSingleton(std::shared_ptr<T> instance)
    {
        store(typeid(T), Entry{std::move(instance), {}});
    }

    template<typename T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        store(typeid(T), Entry{{}, [factory = std::move(factory)] { return std::shared_ptr<void>(factory()); }});
    }

    template<typename T>
    T &get()
    {
        return *static_cast<T *>(resolve(typeid(T)));
    }

    template<typename T>
    bool isRegistered() const
    {
        return m_entries.contains(typeid(T));
    }

    template<typename T>
    void unregister()
    {
        m_entries.erase(typeid(T));
    }

    // Without reassignment, registering a type twice is a programming error.
    void setAllowReassignment(bool allow) { m_allowReassignment = allow; }

    // Forgets every registration; for tests that need a fresh process state.
    void reset();

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
    };

    void store(std::type_index type, Entry entry);
    void *resolve(std::type_index type);

    std::unordered_map<std::type_index, Entry> m_entries;
    bool m_allowReassignment = false;
};

Locator &locator();
