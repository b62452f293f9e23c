#pragma once
// Every SQL text the library sends is written as KL_SQL("...") (adjacent
// literals allowed). The macro is the literal itself; its only purpose is to
// mark the text so that one test can find every statement in the sources,
// pass it through the dialect layer and prepare it against the schema.
// Texts built at run time (lists of values, batches) mark a representative
// complete form with KL_SQL_SAMPLE("...") next to the code that builds them.
#define KL_SQL(text) (text)
#define KL_SQL_SAMPLE(text) static_assert(sizeof(text) > 1, "SQL sample")
