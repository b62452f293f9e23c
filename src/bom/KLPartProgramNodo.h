#pragma once
// The part program of a node of an exploded bill of materials, for one operation of its cycle
// or for none ("*" codes): the node's ancestors are tried from its parent up to the root (the
// root alone tries once without one), and at each the assignment rows of tab_part_program_testa
// in a fixed order (rows exact to the article and its secondary sheet first, then by
// n_ordinamento, then the larger parent quantity); the first row that passes the quantity,
// validity, IEV, IEM, IED, formula-rule and cycle-script tests gives the part program. The
// plug-ins of the event "CALCOLO PARAMETRI PART PROGRAM" then compute its two parameters.
//
// Validity: a row is valid when the part program has no end date or ends after the explosion
// date, and the assignment itself has no end date or ends after it (an expired assignment is
// not used, whatever the part program's own end date).
//
// A plug-in run that succeeds without a parameter (or with an empty one) leaves that
// parameter as it was and records a message on the message stack.
#include "platform/rtl/Variant.h"

#include <array>
#include <string>

class TKLCicloFaseNodo;
class TKLDistintaBase;
class TKLDistintaBaseNodo;

// What the search reads and writes: the caller's values go in, the found ones come out.
struct KLDatiPartProgram {
    std::string c_part_program;
    // 1 found, 2 none found.
    int fg_tipo_part_program = 0;
    // c_part_program1 to c_part_program6 (Null when the row has none).
    std::array<rtl::Variant, 6> c_part_program_n;
    double pp_parametro_1 = 0;
    double pp_parametro_2 = 0;
};

// The part-program fields of a node as the search reads them, and the search's results written
// back into them.
KLDatiPartProgram NodePartProgram(const TKLDistintaBaseNodo& PNodo);
void SetNodePartProgram(TKLDistintaBaseNodo& PNodo, const KLDatiPartProgram& PDati);

// True when a part program was found for PNodo (PDati then holds it); otherwise
// fg_tipo_part_program becomes 2 and the rest of PDati is left as it was. PFase is the cycle
// operation the search is for, or null.
bool CercaPartProgramNodo(TKLDistintaBase& PDistinta, TKLDistintaBaseNodo& PNodo,
                          const std::string& Pc_lavorazione, const std::string& Pc_centro_lavoro,
                          const std::string& Pc_risorsa_uomo, const std::string& Pc_risorsa_macchina,
                          TKLCicloFaseNodo* PFase, KLDatiPartProgram& PDati);
