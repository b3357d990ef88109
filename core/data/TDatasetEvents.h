#pragma once

#include <functional>

class TDataset;
class TField;

// The handlers of a dataset's events. A screen that takes a dataset over swaps in its own set and
// puts the saved one back when it lets go; a handler of the screen usually calls the saved one first.
struct TDatasetEvents
{
    using THandler = std::function<void(TDataset&)>;
    THandler NewRecord;
    THandler BeforeInsert;
    THandler AfterInsert;
    THandler BeforeEdit;
    THandler AfterEdit;
    THandler BeforePost;
    THandler AfterPost;
    THandler BeforeCancel;
    THandler AfterCancel;
    THandler BeforeDelete;
    THandler AfterDelete;
    THandler BeforeScroll;
    THandler AfterScroll;
    THandler AfterOpen;
    THandler StateChange;
    // A field's value changed (field given), or the row as a whole did (field null).
    std::function<void(TDataset&, TField*)> DataChange;
};
