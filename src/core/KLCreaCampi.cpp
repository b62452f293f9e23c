#include "core/KLCreaCampi.h"

data::StringField* KLCreaStringField(data::Dataset* ds, const std::string& FieldName) {
    return ds->CreateField<data::StringField>(FieldName);
}
data::IntegerField* KLCreaIntegerField(data::Dataset* ds, const std::string& FieldName) {
    return ds->CreateField<data::IntegerField>(FieldName);
}
data::FloatField* KLCreaFloatField(data::Dataset* ds, const std::string& FieldName) {
    return ds->CreateField<data::FloatField>(FieldName);
}
data::DateTimeField* KLCreaDateTimeField(data::Dataset* ds, const std::string& FieldName) {
    return ds->CreateField<data::DateTimeField>(FieldName);
}
data::WordField* KLCreaWordField(data::Dataset* ds, const std::string& FieldName) {
    return ds->CreateField<data::WordField>(FieldName);
}
data::SmallintField* KLCreaSmallintField(data::Dataset* ds, const std::string& FieldName) {
    return ds->CreateField<data::SmallintField>(FieldName);
}

void KLImpostaParametro(data::Param* param, data::FieldType dataType, data::ParamType paramType) {
    param->SetDataType(dataType);
    param->SetParamType(paramType);
}
