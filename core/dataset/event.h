#pragma once
// The handlers of one dataset or field event. Several installers (master-data rules, document rules,
// a screen, a test) may each add their own handler; they run in the order they were added, and each
// installer removes only what it added. Plain assignment is deliberately not offered, so that no
// installer can silently replace another one's rule.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vorta::data {

template <class... Args> class Event
{
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Appends a handler; the id removes it again. An empty handler is ignored (id 0).
    Id add(Handler handler)
    {
        if (!handler)
            return 0;
        m_handlers.push_back({++m_lastId, std::make_shared<Handler>(std::move(handler))});
        return m_lastId;
    }
    // Removes the handler `id` added; unknown ids are ignored.
    void remove(Id id)
    {
        std::erase_if(m_handlers, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { m_handlers.clear(); }
    bool empty() const { return m_handlers.empty(); }
    std::size_t size() const { return m_handlers.size(); }
    explicit operator bool() const { return !m_handlers.empty(); }

    // Runs every handler in order. A handler may add or remove handlers while it runs: the ones it
    // adds run in this call too, a removed one stays alive until it returns. The first exception
    // stops the call and goes to the caller, as a refused rule must.
    void operator()(Args... args) const
    {
        for (std::size_t i = 0; i < m_handlers.size(); ++i) {
            std::shared_ptr<Handler> h = m_handlers[i].handler;
            (*h)(args...);
        }
    }

private:
    struct Entry
    {
        Id id;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> m_handlers;
    Id m_lastId = 0;
};

} // namespace vorta::data
