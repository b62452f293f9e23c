#pragma once
// Declarative description of a type library: interfaces with their members in vtable order
// (DISPID, kind, parameter names and types) and coclasses. Plain constant data, so that a table
// of them can be compiled both into the library and into the build-time generator that writes
// the C++ interface declarations from it.
#include "platform/com/ComBase.h"
#include "platform/com/Variant.h"

#include <cstdint>

// Parameter flags (PARAMDESC.wParamFlags).
constexpr USHORT PARAMFLAG_NONE = 0x0;
constexpr USHORT PARAMFLAG_FIN = 0x1;
constexpr USHORT PARAMFLAG_FOUT = 0x2;
constexpr USHORT PARAMFLAG_FLCID = 0x4;
constexpr USHORT PARAMFLAG_FRETVAL = 0x8;
constexpr USHORT PARAMFLAG_FOPT = 0x10;

// Type flags (TYPEATTR.wTypeFlags).
constexpr WORD TYPEFLAG_FAPPOBJECT = 0x1;
constexpr WORD TYPEFLAG_FCANCREATE = 0x2;
constexpr WORD TYPEFLAG_FHIDDEN = 0x10;
constexpr WORD TYPEFLAG_FDUAL = 0x40;
constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x80;
constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x100;
constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

namespace com {

// The kind of a member; the values are the INVOKEKIND / DISPATCH_* bits.
enum class MemberKind : std::uint16_t { Method = 1, PropGet = 2, PropPut = 4, PropPutRef = 8 };

struct ParamDesc {
    const char* name;
    VARTYPE vt;           // VT_BSTR, VT_I4, VT_R8, VT_BOOL, VT_DATE, VT_DISPATCH ...
    std::uint16_t flags;  // PARAMFLAG_FIN, or PARAMFLAG_FOUT | PARAMFLAG_FRETVAL for the result
    const char* typeName; // the interface of a VT_DISPATCH parameter, else null
};

struct MemberDesc {
    const char* name;
    DISPID dispid;
    MemberKind kind;
    std::uint16_t paramCount; // including the result parameter, which comes last
    const ParamDesc* params;

    bool HasResult() const {
        return paramCount > 0 && (params[paramCount - 1].flags & PARAMFLAG_FRETVAL) != 0;
    }
    std::uint16_t InCount() const { return HasResult() ? paramCount - 1 : paramCount; }
    const ParamDesc* Result() const { return HasResult() ? &params[paramCount - 1] : nullptr; }
};

struct InterfaceDesc {
    const char* name;
    IID iid;
    std::uint16_t majorVersion;
    std::uint16_t minorVersion;
    std::uint16_t typeFlags;
    std::uint16_t memberCount; // = the interface's own vtable slots, after the 7 of IDispatch
    const MemberDesc* members;
};

struct CoClassDesc {
    const char* name;
    CLSID clsid;
    std::uint16_t majorVersion;
    std::uint16_t minorVersion;
    std::uint16_t typeFlags;
    const InterfaceDesc* defaultInterface;
    const char* implementingClass; // null when no class implements it
};

struct TypeLibraryDesc {
    const char* name;
    const char* helpString;
    GUID libid;
    std::uint16_t majorVersion;
    std::uint16_t minorVersion;
    LCID lcid;
    std::uint16_t interfaceCount;
    const InterfaceDesc* interfaces;
    std::uint16_t coclassCount;
    const CoClassDesc* coclasses;
};

// Slots of IUnknown (3) and IDispatch (4) that precede an interface's own members.
constexpr std::size_t kDispatchSlots = 7;

} // namespace com
