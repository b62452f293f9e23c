#pragma once
// Typed persistent fields for the field-layout classes, and the typing of a
// parameter. Each helper creates a field owned by the (closed) dataset, named
// FieldName, which receives the column of that name at every Open.
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/data/Param.h"

#include <string>

data::StringField* KLCreaStringField(data::Dataset* ds, const std::string& FieldName);
data::IntegerField* KLCreaIntegerField(data::Dataset* ds, const std::string& FieldName);
data::FloatField* KLCreaFloatField(data::Dataset* ds, const std::string& FieldName);
data::DateTimeField* KLCreaDateTimeField(data::Dataset* ds, const std::string& FieldName);
data::WordField* KLCreaWordField(data::Dataset* ds, const std::string& FieldName);
data::SmallintField* KLCreaSmallintField(data::Dataset* ds, const std::string& FieldName);

// Sets the parameter's data type, then its direction.
void KLImpostaParametro(data::Param* param, data::FieldType dataType, data::ParamType paramType);
