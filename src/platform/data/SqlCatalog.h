#pragma once
// Every SQL text the library sends is marked with one of these macros (each is
// the literal itself; adjacent literals are allowed, nothing else). One test
// finds every marked text in the sources and prepares it against a database
// made from schema/, so that a text the embedded engine cannot run fails
// there, not at a customer's.
//
//   KL_SQL("...")         T-SQL run on every backend: translated by the
//                         dialect layer and prepared.
//   KL_SQL_SAMPLE("...")  a complete representative form of a text built at
//                         run time (lists of values, batches); checked like
//                         KL_SQL. Usable as a statement anywhere.
//   KL_SQL_SERVER("...")  T-SQL that only SQL Server runs as it stands; on the
//                         embedded engine a per-statement override
//                         (data::sqlite::RegisterOverride) replaces it.
//   KL_SQLITE("...")      an SQLite text (an override's replacement), prepared
//                         as it stands.
//   KL_SQL_PART("...")    a piece of a text built at run time (head, tail,
//                         one of alternative conditions); not prepared on its
//                         own: a KL_SQL_SAMPLE next to it gives the complete form.
#define KL_SQL(text) (text)
#define KL_SQL_SERVER(text) (text)
#define KL_SQLITE(text) (text)
#define KL_SQL_PART(text) (text)
#define KL_SQL_SAMPLE(text) static_assert(sizeof(text) > 1, "SQL sample")
