#!/usr/bin/env python3
"""A host in Python, through ctypes only, written from the README and kelo/kelo.h: it loads
libkelo.so, obtains the root object with get_InstanceByName and runs the main job calling every
member by name (IDispatch: GetIDsOfNames, Invoke), printing what the sample caller prints for the
same commands (scripts/main-job.sh).

    python3 host.py LIBRARY DATABASE

LIBRARY is libkelo.so (e.g. /opt/kelo/lib/libkelo.so), DATABASE an embedded database made with
kelo-makedb from the installed schema and its demo folder. On a failure the member's name and
the error description go to the standard error and the exit status is 1.
"""
import ctypes
import datetime
import math
import sys
import xml.etree.ElementTree as ElementTree

# ---- kelo.h: the types with their Windows layouts (LP64) ----

HRESULT = ctypes.c_int32
DISPID = ctypes.c_int32
WORD = ctypes.c_uint16
UINT = ctypes.c_uint32
LCID = ctypes.c_uint32
BSTR = ctypes.c_void_p  # OLECHAR*: UTF-16 code units (16 bits; ctypes.c_wchar is 32 bits here)

S_OK = 0
DISP_E_EXCEPTION = -2147352567  # 0x80020009

VT_EMPTY, VT_I4, VT_R8, VT_DATE, VT_BSTR, VT_DISPATCH, VT_BOOL = 0, 3, 5, 7, 8, 9, 11

DISPATCH_METHOD = 0x1
DISPATCH_PROPERTYGET = 0x2
DISPATCH_PROPERTYPUT = 0x4
DISPID_PROPERTYPUT = -3


class GUID(ctypes.Structure):
    _fields_ = [("Data1", ctypes.c_uint32), ("Data2", ctypes.c_uint16), ("Data3", ctypes.c_uint16),
                ("Data4", ctypes.c_uint8 * 8)]


IID_NULL = GUID()  # riid of GetIDsOfNames and Invoke: a pointer to IID_NULL


class _Value(ctypes.Union):
    _fields_ = [("llVal", ctypes.c_int64), ("lVal", ctypes.c_int32), ("dblVal", ctypes.c_double),
                ("boolVal", ctypes.c_int16), ("date", ctypes.c_double), ("bstrVal", BSTR),
                ("pdispVal", ctypes.c_void_p), ("brecVal", ctypes.c_void_p * 2)]


class VARIANT(ctypes.Structure):
    """24 bytes: the type tag, three reserved words, the value at offset 8."""
    _anonymous_ = ("value",)
    _fields_ = [("vt", ctypes.c_uint16), ("wReserved1", WORD), ("wReserved2", WORD),
                ("wReserved3", WORD), ("value", _Value)]


class DISPPARAMS(ctypes.Structure):
    _fields_ = [("rgvarg", ctypes.POINTER(VARIANT)), ("rgdispidNamedArgs", ctypes.POINTER(DISPID)),
                ("cArgs", UINT), ("cNamedArgs", UINT)]


class EXCEPINFO(ctypes.Structure):
    _fields_ = [("wCode", WORD), ("wReserved", WORD), ("bstrSource", BSTR), ("bstrDescription", BSTR),
                ("bstrHelpFile", BSTR), ("dwHelpContext", ctypes.c_uint32), ("pvReserved", ctypes.c_void_p),
                ("pfnDeferredFillIn", ctypes.c_void_p), ("scode", ctypes.c_int32)]


assert ctypes.sizeof(VARIANT) == 24 and ctypes.sizeof(DISPPARAMS) == 24 and ctypes.sizeof(EXCEPINFO) == 64

# IDispatch's slots in the lpVtbl table: IUnknown's three, then GetTypeInfoCount, GetTypeInfo,
# GetIDsOfNames, Invoke.
_RELEASE = 2
_GET_IDS_OF_NAMES = 5
_INVOKE = 6
_ReleaseType = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)
_GetIDsOfNamesType = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.POINTER(GUID),
                                      ctypes.POINTER(ctypes.c_void_p), UINT, LCID, ctypes.POINTER(DISPID))
_InvokeType = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, DISPID, ctypes.POINTER(GUID), LCID, WORD,
                               ctypes.POINTER(DISPPARAMS), ctypes.POINTER(VARIANT), ctypes.POINTER(EXCEPINFO),
                               ctypes.POINTER(UINT))


class Failure(Exception):
    pass


class Library:
    """The library's exports: the root object's entry and the automation runtime."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        self.get_InstanceByName = lib.get_InstanceByName
        self.get_InstanceByName.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
        self.get_InstanceByName.restype = HRESULT
        self.SysAllocStringLen = lib.SysAllocStringLen
        self.SysAllocStringLen.argtypes = [ctypes.c_char_p, UINT]
        self.SysAllocStringLen.restype = BSTR
        self.SysFreeString = lib.SysFreeString
        self.SysFreeString.argtypes = [BSTR]
        self.SysFreeString.restype = None
        self.SysStringLen = lib.SysStringLen
        self.SysStringLen.argtypes = [BSTR]
        self.SysStringLen.restype = UINT
        self.VariantInit = lib.VariantInit
        self.VariantInit.argtypes = [ctypes.POINTER(VARIANT)]
        self.VariantInit.restype = None
        self.VariantClear = lib.VariantClear
        self.VariantClear.argtypes = [ctypes.POINTER(VARIANT)]
        self.VariantClear.restype = HRESULT

    def text(self, bstr):
        """A BSTR's text (a null BSTR is the empty text)."""
        return ctypes.string_at(bstr, 2 * self.SysStringLen(bstr)).decode("utf-16-le") if bstr else ""

    def root(self):
        instance = ctypes.c_void_p()
        hr = self.get_InstanceByName(b"ivkkelo", ctypes.byref(instance))
        if hr != S_OK or not instance.value:
            raise Failure("get_InstanceByName failed with 0x%08X" % (hr & 0xFFFFFFFF))
        return Object(self, instance.value)


class Object:
    """One IDispatch, of which it holds one reference: members called by name."""

    def __init__(self, lib, pointer):
        self.lib = lib
        self.pointer = pointer

    def __del__(self):
        if self.pointer:
            self._slot(_RELEASE, _ReleaseType)(self.pointer)
            self.pointer = None

    def _slot(self, index, prototype):
        table = ctypes.cast(self.pointer, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p)))[0]
        return prototype(table[index])

    def _argument(self, value):
        v = VARIANT()
        self.lib.VariantInit(ctypes.byref(v))
        if isinstance(value, bool):
            v.vt, v.boolVal = VT_BOOL, -1 if value else 0
        elif isinstance(value, int):
            v.vt, v.lVal = VT_I4, value
        elif isinstance(value, float):
            v.vt, v.dblVal = VT_R8, value
        else:
            data = value.encode("utf-16-le")
            v.vt, v.bstrVal = VT_BSTR, self.lib.SysAllocStringLen(data, len(data) // 2)
        return v

    def invoke(self, name, flags, *args):
        """The member's result as a VARIANT, which the caller clears."""
        wide = ctypes.create_string_buffer(name.encode("utf-16-le") + b"\0\0")
        names = (ctypes.c_void_p * 1)(ctypes.addressof(wide))
        dispid = DISPID(-1)
        hr = self._slot(_GET_IDS_OF_NAMES, _GetIDsOfNamesType)(self.pointer, ctypes.byref(IID_NULL), names, 1,
                                                                0, ctypes.byref(dispid))
        if hr != S_OK:
            raise Failure("%s: unknown member (0x%08X)" % (name, hr & 0xFFFFFFFF))
        # Arguments in reverse order; a property put names its value DISPID_PROPERTYPUT.
        rgvarg = (VARIANT * max(1, len(args)))(*[self._argument(a) for a in reversed(args)])
        put = DISPID(DISPID_PROPERTYPUT)
        params = DISPPARAMS(rgvarg if args else None,
                            ctypes.pointer(put) if flags == DISPATCH_PROPERTYPUT else None, len(args),
                            1 if flags == DISPATCH_PROPERTYPUT else 0)
        result = VARIANT()
        self.lib.VariantInit(ctypes.byref(result))
        excep = EXCEPINFO()
        arg_err = UINT(0)
        hr = self._slot(_INVOKE, _InvokeType)(self.pointer, dispid, ctypes.byref(IID_NULL), 0, flags,
                                              ctypes.byref(params), ctypes.byref(result), ctypes.byref(excep),
                                              ctypes.byref(arg_err))
        for i in range(len(args)):
            self.lib.VariantClear(ctypes.byref(rgvarg[i]))
        if hr == DISP_E_EXCEPTION:
            description = lines(self.lib.text(excep.bstrDescription))
            for b in (excep.bstrSource, excep.bstrDescription, excep.bstrHelpFile):
                self.lib.SysFreeString(b)
            self.lib.VariantClear(ctypes.byref(result))
            raise Failure("%s: %s" % (name, description or "0x%08X" % (excep.scode & 0xFFFFFFFF)))
        if hr < 0:
            self.lib.VariantClear(ctypes.byref(result))
            raise Failure("%s: failed with 0x%08X" % (name, hr & 0xFFFFFFFF))
        return result

    def _value(self, name, flags, vt, field, *args):
        result = self.invoke(name, flags, *args)
        try:
            if result.vt != vt:
                raise Failure("%s: gave type %d, not %d" % (name, result.vt, vt))
            return getattr(result, field)
        finally:
            if vt != VT_DISPATCH or result.vt != vt:
                self.lib.VariantClear(ctypes.byref(result))

    def call(self, name, *args):
        """A method; its text result, if any."""
        result = self.invoke(name, DISPATCH_METHOD, *args)
        text = self.lib.text(result.bstrVal) if result.vt == VT_BSTR else ""
        self.lib.VariantClear(ctypes.byref(result))
        return text

    def text(self, name):
        result = self.invoke(name, DISPATCH_PROPERTYGET)
        text = self.lib.text(result.bstrVal) if result.vt == VT_BSTR else ""  # VT_BSTR null: empty
        self.lib.VariantClear(ctypes.byref(result))
        return text

    def integer(self, name):
        return self._value(name, DISPATCH_PROPERTYGET, VT_I4, "lVal")

    def real(self, name):
        return self._value(name, DISPATCH_PROPERTYGET, VT_R8, "dblVal")

    def boolean(self, name):
        return self._value(name, DISPATCH_PROPERTYGET, VT_BOOL, "boolVal") != 0

    def date(self, name, flags=DISPATCH_PROPERTYGET):
        return self._value(name, flags, VT_DATE, "date")

    def object(self, name, flags=DISPATCH_PROPERTYGET, *args):
        """An interface result (its reference passes to the new Object); None when null."""
        pointer = self._value(name, flags, VT_DISPATCH, "pdispVal", *args)
        return Object(self.lib, pointer) if pointer else None

    def put(self, name, value):
        self.lib.VariantClear(ctypes.byref(self.invoke(name, DISPATCH_PROPERTYPUT, value)))


# ---- what the sample caller prints ----

def lines(text):
    """CR LF breaks as LF, the final break gone."""
    return text.replace("\r\n", "\n").rstrip("\r\n")


def number(value):
    return "%.15g" % value


def day(date):
    """A DATE (days since 1899-12-30) as YYYY-MM-DD."""
    return (datetime.date(1899, 12, 30) + datetime.timedelta(days=math.floor(date))).isoformat()


def print_columns(rows):
    widths = [max(len(row[c]) for row in rows if c < len(row)) for c in range(max(len(r) for r in rows))]
    for row in rows:
        cells = [cell + " " * (widths[c] - len(cell) + 1) if c + 1 < len(row) else cell
                 for c, cell in enumerate(row)]
        print((" " + "".join(" " + cell for cell in cells)).rstrip(" "))


def items(lst, getter):
    """The entries of a list object (Count, then GetXxx(i) from 0), null entries skipped."""
    found = [lst.object(getter, DISPATCH_METHOD, i) for i in range(lst.integer("Count"))]
    return [entry for entry in found if entry is not None]


def dimensions(element):
    return " x ".join(number(element.real("n_dim_%d" % d)) for d in (1, 2, 3))


def print_element(element):
    print("element %d: %s %s/%s %s, %s" % (element.integer("n_id"), element.text("c_articolo"),
                                           element.text("c_famiglia"), element.text("c_modello"),
                                           dimensions(element), element.text("ds_estesa")))


def categories(element):
    # Empty until LeggiVestizione has read the dressing.
    return items(element.object("ListaCategorieVestizione"), "GetCategoria")


def print_dressing(element):
    rows = [["category", "chosen", "admissible values"]]
    for category in categories(element):
        values = items(category.object("ListaValori"), "GetValore")
        rows.append([category.text("c_categoria"), category.text("c_valore_impostato") or "-",
                     " ".join(v.text("c_valore") for v in values)])
    print_columns(rows)


def choose(element, code, value):
    for category in categories(element):
        if category.text("c_categoria") == code:
            category.put("c_valore_impostato", value)  # the rules narrow the later categories
            print("%s: %s chosen" % (code, value))
            return
    raise Failure("choose: the element has no category " + code)


def price(element, price_list, currency, customer, brand):
    prezzo = element.object("prezzo")
    # The price's inputs are on prezzo; the element's own c_listino, c_cliente, c_marchio are not.
    prezzo.put("c_listino", price_list)
    prezzo.put("c_valuta", currency)
    prezzo.put("c_cliente", customer)
    prezzo.put("c_marchio", brand)
    element.call("CalcolaPrezzo")
    print("price in %s: %s %s, surcharge %s (customer %d of brand %s; time slot %d, coefficient %s, exchange %s)"
          % (price_list, number(prezzo.real("n_prezzo_listino")), currency,
             number(prezzo.real("n_sovrapprezzo_listino")), customer, brand,
             prezzo.integer("fg_tipo_delta_punti_usato"), number(prezzo.real("n_coefficente_listino")),
             number(prezzo.real("n_cambio_listino"))))
    rows = [["group", "kind", "price", "surcharge", "values"]]
    for i, group in enumerate(items(prezzo.object("ListaGruppiCheFannoPrezzo"), "GetGruppo")):
        kind = str(group.integer("fg_tipo_gruppo")) + ("%" if group.boolean("fg_gruppo_percentuale") else "")
        variants = items(group.object("ListaVarianti"), "GetVariante")
        rows.append([str(i + 1), kind, number(group.real("n_prezzo_listino")),
                     number(group.real("n_sovrapprezzo_listino")),
                     " ".join(v.text("c_categoria") + "=" + v.text("c_valore") for v in variants)])
    print_columns(rows)


def delivery(root, element, customer, brand):
    dates = root.object("GestioneDate")
    dates.call("Clear")
    dates.put("c_cliente", customer)  # without customer and brand: MAGAZZINO <*> INESISTENTE
    dates.put("c_marchio", brand)
    dates.call("AddElemento", element.integer("n_id"))
    date = dates.date("Getdt_consegna", DISPATCH_METHOD)
    print("delivery date: %s (customer %d of brand %s, leaving %s)"
          % (day(date), customer, brand, day(dates.date("dt_partenza_calcolo"))))
    log = lines(dates.text("log_calcolo"))
    for line in log.split("\n") if log else []:
        print("  " + line)


def tree_rows(element, indent, rows):
    for child in items(element.object("ListaElementiFigli"), "GetElemento"):
        rows.append([str(child.integer("n_id")), indent + child.text("c_articolo"), number(child.real("n_qta")),
                     dimensions(child), child.text("ds_estesa")])
        tree_rows(child, indent + "  ", rows)
    return rows


def article_and_dimensions(element):
    return element.text("c_articolo") + " " + dimensions(element)


def explode(element):
    element.call("EsplosioneScalare")
    rows = tree_rows(element, "", [["id", "article", "qty", "dimensions", "description"]])
    print("exploded %s: %d elements" % (article_and_dimensions(element), len(rows) - 1))
    print_columns(rows)


def complete(element):
    element.call("CompletaEsplosioneScalare")  # the next SalvaEsploso stores the cycles too
    print("completed %s: %d elements" % (article_and_dimensions(element), len(tree_rows(element, "", []))))


def save(root, element):
    element.call("SalvaEsploso")
    tree, cycle = element.text("c_alias_distinta"), element.text("c_alias_ciclo")
    print("stored %s: tree alias %s, %s" % (article_and_dimensions(element), tree,
                                            "cycle alias " + cycle if cycle else "no cycle"))
    if not cycle:
        return
    # The stored cycle's operations, read back with a pass-through query.
    packet = root.call("GetSQLResult",
                       "SELECT c_fase, n_operazione, c_lavorazione, c_centro_lavoro, n_addetti, tempo_attrezzaggio, "
                       "tempo_macchina, tempo_uomo FROM ciclo_esploso WHERE c_alias_ciclo = '"
                       + cycle.replace("'", "''") + "' ORDER BY n_sequenza_fase, n_sottofase, n_sequenza_lavorazione")
    columns = ["c_fase", "n_operazione", "c_lavorazione", "c_centro_lavoro", "n_addetti", "tempo_attrezzaggio",
               "tempo_macchina", "tempo_uomo"]
    rows = [["phase", "op", "operation", "centre", "workers", "tooling", "machine", "man"]]
    for row in ElementTree.fromstring(packet).iter("ROW"):  # a null field is absent from its row
        rows.append([row.get(c, "") for c in columns])
    print_columns(rows)


def main_job(lib, database):
    root = lib.root()
    root.call("ConnettiLocalDB", "", database)  # no connect string; the database file
    print("versione_dll: " + root.text("versione_dll"))
    print("versione_db: " + root.text("versione_db"))
    print(root.call("GetSQLResult",
                    "SELECT c_articolo, ds_estesa, c_griglia_varianti, n_peso_netto FROM art_generali "
                    "ORDER BY c_articolo"))
    element = root.object("NuovoElemento", DISPATCH_METHOD)
    element.call("SetArticolo", "BASE60")
    element.put("c_famiglia", "CUCINA")
    element.put("c_modello", "ALBA")
    element.call("LeggiVestizione")
    print_element(element)
    print_dressing(element)
    price(element, "PUB2026", "EUR", 1001, "CD")
    choose(element, "FIN_ANTA", "NOCE")
    print_dressing(element)
    price(element, "PUB2026", "EUR", 1001, "CD")
    element.call("CalcolaDati")
    print("c_scheda: " + element.text("c_scheda"))
    delivery(root, element, 1001, "CD")
    explode(element)
    complete(element)
    save(root, element)
    for d, value in enumerate((800.0, 580.0, 720.0)):
        element.put("n_dim_%d" % (d + 1), value)  # n_dim_1 is the width (the same value as n_dim_x)
    element.call("LeggiVestizione")
    print_element(element)
    explode(element)
    complete(element)
    save(root, element)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: host.py LIBRARY DATABASE\n")
        return 2
    sys.stdout.reconfigure(encoding="utf-8")
    try:
        main_job(Library(argv[1]), argv[2])
    except Failure as failure:
        sys.stdout.flush()
        sys.stderr.write("host.py: %s\n" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
