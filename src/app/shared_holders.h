#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

// The application's shared state holders, by type. A holder is created the first
// time a screen asks for it, updated at once, and updated again every time one of
// the holders it follows emits `changed()`. All holders live as long as this object.
class SharedHolders {
public:
    SharedHolders() = default;
    SharedHolders(const SharedHolders &) = delete;
    SharedHolders &operator=(const SharedHolders &) = delete;
    ~SharedHolders();

    // Declares how `Holder` is made and refreshed from the holders it follows.
    template<typename Holder, typename... Followed>
    void define(std::type_identity_t<std::function<std::unique_ptr<Holder>(Followed &...)>> create,
                std::type_identity_t<std::function<void(Holder &, Followed &...)>> update = {})
    {
        m_recipes.insert_or_assign(typeid(Holder), [this, create, update]() -> QObject * {
            Holder *holder = create(get<Followed>()...).release();
            if (update) {
                auto refresh = [this, holder, update] { update(*holder, get<Followed>()...); };
                refresh();
                (QObject::connect(&get<Followed>(), &Followed::changed, holder, refresh), ...);
            }
            return holder;
        });
    }

    template<typename Holder>
    Holder &get()
    {
        return *static_cast<Holder *>(resolve(typeid(Holder)));
    }

    template<typename Holder>
    bool exists() const
    {
        return m_holders.contains(typeid(Holder));
    }

private:
    QObject *resolve(std::type_index type);

    std::unordered_map<std::type_index, std::function<QObject *()>> m_recipes;
    std::unordered_map<std::type_index, QObject *> m_holders;
    std::vector<QObject *> m_creationOrder;
};
