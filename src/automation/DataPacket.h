#pragma once
// The XML data packet of a client dataset: the field definitions of an open dataset (name,
// type, width) followed by one row element per record.
//
//   <?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="c_articolo" fieldtype="string" WIDTH="20"/>...</FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW c_articolo="A1" n_qta="1.5"/>...</ROWDATA></DATAPACKET>
//
// (written on one line). Field types: string (WIDTH in characters), string.uni (WIDTH in bytes),
// i2, i4, ui2, i8 (a whole-number field is declared with the narrowest of its own type, i4 and i8
// that holds every value it carries: a column of the embedded engine may hold any number; a value
// beyond 64 bits fails the packet naming the field), r8 (SUBTYPE="Money" for currency), boolean (TRUE/FALSE),
// dateTime (yyyymmddThh:nn:sszzz; a value that is no date of years 1..9999, a number as a text, fails the
// packet with EConvertError), bin.hex with SUBTYPE Text / WideText (the text itself) or Binary (hex
// digits). A NULL value leaves its attribute out; numbers use "." whatever the regional settings;
// values are XML-escaped, CR, LF and TAB as character references; other control characters
// and U+FFFE, U+FFFF, which XML 1.0 cannot carry, are left out, and a byte that is not UTF-8 is
// written as U+FFFD (rtl::AppendXmlEscaped). A column name that is not an XML name is written with
// its other characters as _xHHHH_, the code point in hexadecimal (the name in attrname and in the
// rows alike; ':' is one of them, and the name xmlns, which would declare a namespace, has its first
// letter so: _x0078_mlns), and a repeated name gets a suffix _1, _2, ... so that every row stays
// well-formed and every column is an attribute to a namespace-aware reader.
#include <cstdint>
#include <string>
#include <vector>

namespace data {
class Dataset;
}

namespace automation {

// Writes a packet record by record, so that the records need not be held while it is written
// (data::Query::ForEachRecord): made once the dataset's fields are bound, it writes their
// definitions; Row writes the dataset's current record; Finish ends the packet and hands it over.
class DataPacketWriter {
public:
    explicit DataPacketWriter(const data::Dataset& dataset);
    void Row();
    // Room for this many more records, foreseen from the size of those written so far.
    void Foresee(int records);
    std::string Finish();

private:
    // A field of a whole-number type narrower than 64 bits: where its declared type stands in the
    // packet, and that type.
    struct Narrow {
        std::size_t at;
        const char* type;
    };
    // Declares the field anew, when its type does not hold the value, with the narrowest wider
    // type that does (i4 or i8).
    void Widen(Narrow& field, std::int64_t value);

    const data::Dataset& dataset_;
    std::vector<std::string> names_;
    std::vector<Narrow> narrow_;
    std::vector<int> narrowIndex_; // by field: its entry of narrow_, -1 for another type
    std::string out_;
    std::size_t rowsStart_ = 0;
    int written_ = 0;
};

// The packet of every record of an open dataset, from its first record on (the dataset is left
// after its last record).
std::string DataPacketXml(data::Dataset& dataset);

} // namespace automation
