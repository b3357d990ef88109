#pragma once

#include "core/data/TDatasetEvents.h"

#include <vector>

// The handlers a screen installs on a dataset while it is shown. They run after the data module's and the
// subsystems' rules (the screen tier), in the order subscribed; Release drops them all, and with them the
// screen's say over the dataset, so that posting from anywhere else runs only the shared rules again.
class TShownHandlers
{
public:
    template<class TEvent, class THandler> void Subscribe(TEvent& event, THandler handler)
    {
        m_tokens.push_back(event.Subscribe(std::move(handler), THandlerTier::Screen));
    }
    void Release() { m_tokens.clear(); }
    bool IsEmpty() const { return m_tokens.empty(); }

private:
    std::vector<TEventToken> m_tokens;
};
