#pragma once
// The system's in-memory table, with copies of structure and rows of another dataset.
#include "platform/data/VirtualTable.h"

class TVirtualTableW9 : public data::VirtualTable {
public:
    // Adds, for each field of ds in order, a field of the same name, type,
    // required flag and size when the table has none of that name.
    void CloneAllFields(data::Dataset* ds);
    // CloneAllFields, then copies the records of ds from its current one to its end.
    void CloneAllFrom(data::Dataset* ds);
    // Appends one record with the values of the same-named fields of ds's current record.
    void CloneAllRecordFrom(data::Dataset* ds);
    // Deletes every record.
    void DeleteAll();
};
