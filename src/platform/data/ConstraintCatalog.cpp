#include "platform/data/ConstraintCatalog.h"

#include "platform/data/SqlCatalog.h"

namespace data::catalog {

const char* const kPrimaryKeyColumns = KL_SQL_SERVER(
    "SELECT  PK_table=O1.name,  PK_field=CONVERT(sysname, C.name) FROM  sysindexes I,  syscolumns C,  "
    "sysobjects O1,  sysobjects O2 WHERE O2.name= :name   AND O1.id=O2.parent_obj   AND O1.id=C.id   "
    "AND O1.id=I.id   AND (I.status & 0x800)=0x800   AND (C.name = index_col (O1.name, I.indid, 1) or "
    "C.name = index_col (O1.name, I.indid, 2) or C.name = index_col (O1.name, I.indid, 3) or "
    "C.name = index_col (O1.name, I.indid, 4) or C.name = index_col (O1.name, I.indid, 5) or "
    "C.name = index_col (O1.name, I.indid, 6) or C.name = index_col (O1.name, I.indid, 7) or "
    "C.name = index_col (O1.name, I.indid, 8) or C.name = index_col (O1.name, I.indid, 9) or "
    "C.name = index_col (O1.name, I.indid, 10) or C.name = index_col (O1.name, I.indid, 11) or "
    "C.name = index_col (O1.name, I.indid, 12) or C.name = index_col (O1.name, I.indid, 13) or "
    "C.name = index_col (O1.name, I.indid, 14) or C.name = index_col (O1.name, I.indid, 15) or "
    "C.name = index_col (O1.name, I.indid, 16))");

const char* const kForeignKeyColumns = KL_SQL_SERVER(
    "SELECT O2.name FK_table, C.name FK_field, C.colid FROM syscolumns C, sysforeignkeys F, sysobjects O1, "
    "sysobjects O2 WHERE C.id=F.fkeyid   AND C.colid=F.fkey   AND F.constid=O1.id   AND O2.id=O1.parent_obj  "
    " AND O1.name= :name ORDER BY C.colid ");

const char* const kReferencedColumns = KL_SQL_SERVER(
    "SELECT O2.name FK_table, C.name FK_field, C.colid FROM syscolumns C, sysforeignkeys F, sysobjects O1, "
    "sysobjects O2 WHERE C.id=F.rkeyid   AND C.colid=F.rkey   AND F.constid=O1.id   AND O2.id=F.rkeyid   "
    "AND O1.name= :name ORDER BY C.colid ");

const char* const kCheckConstraintColumns = KL_SQL_SERVER(
    "SELECT O2.name CK_table, COL.name CK_field, COL.colid, COM.text CK_comment FROM syscolumns COL, "
    "sysconstraints CON, syscomments COM, sysobjects O1, sysobjects O2 WHERE COL.colid=CON.colid   AND "
    "COL.id=CON.id   AND CON.constid=O1.id   AND COM.id=O1.id   AND O2.id=O1.parent_obj   AND O1.name= :name "
    "ORDER BY COL.colid ");

} // namespace data::catalog
