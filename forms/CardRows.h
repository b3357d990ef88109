#pragma once

class TDataset;
class TRecordCard;

// One card row per shown field of the dataset, in its order, with the editor its type calls for: a check box
// for flags, a date editor for dates, money for amounts, a memo for text blobs, text otherwise. For the code
// lists, whose cards are their tables' columns.
void AddFieldRows(TRecordCard& card, TDataset& dataset);
