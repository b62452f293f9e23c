#include "core/TVirtualTableW9.h"

#include "platform/data/DataError.h"

void TVirtualTableW9::CloneAllFields(data::Dataset* ds) {
    if (!ds) throw data::EDatasetError("CloneAllFields: no source dataset");
    for (int i = 0; i < ds->FieldCount(); ++i) {
        data::Field* f = ds->Fields(i);
        if (!HasFieldDef(f->FieldName()))
            AddFieldDef(f->FieldName(), f->DataType(), f->Size(), f->Required());
    }
}

void TVirtualTableW9::CloneAllFrom(data::Dataset* ds) {
    CloneAllFields(ds);
    if (!Active()) Open();
    DisableControls();
    try {
        while (!ds->Eof()) {
            CloneAllRecordFrom(ds);
            ds->Next();
        }
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

void TVirtualTableW9::CloneAllRecordFrom(data::Dataset* ds) {
    if (!Active()) Open();
    Append();
    try {
        for (int i = 0; i < FieldCount(); ++i) {
            data::Field* target = Fields(i);
            if (data::Field* source = ds->FindField(target->FieldName())) target->SetValue(source->Value());
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TVirtualTableW9::DeleteAll() {
    if (!Active() || RecordCount() < 1) return;
    int n = RecordCount();
    First();
    for (int i = 0; i < n; ++i) {
        Edit();
        Delete();
    }
}
