#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDataset;
class TField;

// Who installed a handler. Handlers run tier by tier, in this order, and in the order they were
// subscribed within a tier: the data module's rules hold before a subsystem's, and a screen sees the
// row after both.
enum class THandlerTier { DataModule, Subsystem, Screen };

// Keeps a handler subscribed for as long as it lives. A screen holds its tokens as members, so its
// handlers go with it whatever order screens are hidden or destroyed in. Move-only; Release drops the
// handler early. A token that outlives its dataset does nothing when it goes.
class TEventToken
{
public:
    TEventToken() = default;
    TEventToken(TEventToken&& other) noexcept : m_remove(std::exchange(other.m_remove, {})) {}
    TEventToken& operator=(TEventToken&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_remove = std::exchange(other.m_remove, {});
        }
        return *this;
    }
    TEventToken(const TEventToken&) = delete;
    TEventToken& operator=(const TEventToken&) = delete;
    ~TEventToken() { Release(); }

    void Release()
    {
        if (m_remove)
            std::exchange(m_remove, {})();
    }
    bool IsActive() const { return bool(m_remove); }

private:
    template<class...> friend class TDatasetEvent;
    explicit TEventToken(std::function<void()> remove) : m_remove(std::move(remove)) {}
    std::function<void()> m_remove;
};

// One event of a dataset: an ordered list of handlers. A handler that throws (ESilentAbort after its
// message, ERefusal with one) stops the handlers after it, and the dataset abandons the operation.
//
//   m_tokens.push_back(dataset.Events().BeforePost.Subscribe([this](TDataset& ds) { Check(ds); }));
template<class... TArgs> class TDatasetEvent
{
public:
    using THandler = std::function<void(TArgs...)>;

    TDatasetEvent() : m_list(std::make_shared<TList>()) {}
    TDatasetEvent(const TDatasetEvent&) = delete;
    TDatasetEvent& operator=(const TDatasetEvent&) = delete;

    [[nodiscard]] TEventToken Subscribe(THandler handler, THandlerTier tier = THandlerTier::Screen)
    {
        auto entry = std::make_shared<TEntry>(TEntry{tier, std::move(handler), true});
        auto& entries = m_list->Entries;
        // After every handler of the same or an earlier tier.
        const auto at = std::find_if(entries.begin(), entries.end(),
                                     [tier](const auto& e) { return int(e->Tier) > int(tier); });
        entries.insert(at, entry);
        std::weak_ptr<TList> list = m_list;
        std::weak_ptr<TEntry> weakEntry = entry;
        return TEventToken([list, weakEntry] {
            const auto owner = list.lock();
            const auto gone = weakEntry.lock();
            if (!owner || !gone)
                return;
            gone->Active = false;
            std::erase(owner->Entries, gone);
        });
    }

    // Runs the handlers in order. A handler removed while the event runs is not called after that.
    void operator()(TArgs... args) const
    {
        if (m_list->Entries.empty())
            return;
        const std::vector<std::shared_ptr<TEntry>> entries = m_list->Entries;
        for (const auto& entry : entries)
            if (entry->Active)
                entry->Handler(args...);
    }

    bool IsEmpty() const { return m_list->Entries.empty(); }
    int Count() const { return int(m_list->Entries.size()); }
    int Count(THandlerTier tier) const
    {
        return int(std::count_if(m_list->Entries.begin(), m_list->Entries.end(),
                                 [tier](const auto& e) { return e->Tier == tier; }));
    }

private:
    struct TEntry
    {
        THandlerTier Tier;
        THandler Handler;
        bool Active;
    };
    struct TList
    {
        std::vector<std::shared_ptr<TEntry>> Entries;
    };
    std::shared_ptr<TList> m_list;
};

// The events of one dataset. Each is subscribed to on its own; see TDatasetEvent.
struct TDatasetEvents
{
    using TEvent = TDatasetEvent<TDataset&>;
    TEvent NewRecord;
    TEvent BeforeInsert;
    TEvent AfterInsert;
    TEvent BeforeEdit;
    TEvent AfterEdit;
    TEvent BeforePost;
    TEvent AfterPost;
    TEvent BeforeCancel;
    TEvent AfterCancel;
    TEvent BeforeDelete;
    TEvent AfterDelete;
    TEvent BeforeScroll;
    TEvent AfterScroll;
    TEvent AfterOpen;
    // A post begins: editors write what the user typed and has not been written yet, before any rule
    // sees the row.
    TEvent UpdateRecord;
    TEvent StateChange;
    // A field's value changed (field given), or the row as a whole did (field null).
    TDatasetEvent<TDataset&, TField*> DataChange;
};
