#pragma once
// SQL Server's catalogue queries that name the table and the columns of a constraint, for the
// translation of database errors. Each takes the constraint's name as ":name" and gives one row
// per column. The embedded engine answers them through the dialect layer's built-in overrides
// (sqlite/Overrides.cpp), which read its own catalogue.

namespace data::catalog {

// PK_table, PK_field of a primary key.
extern const char* const kPrimaryKeyColumns;
// FK_table, FK_field, colid of a foreign key: the referencing table and its columns.
extern const char* const kForeignKeyColumns;
// FK_table, FK_field, colid of a foreign key: the referenced table and its columns.
extern const char* const kReferencedColumns;
// CK_table, CK_field, colid, CK_comment (the condition) of a check constraint.
extern const char* const kCheckConstraintColumns;

} // namespace data::catalog
