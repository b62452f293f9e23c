#pragma once
// Base classes of the system's objects. They carry, unchecked and not owned, the
// connection or the connection manager given at creation; that connection or manager must
// outlive the object. The destructors are virtual (as the platform's root object's is), so
// an object can be freed through a pointer to its base; they free nothing.
class KLDatabase;
class TKLGestoreConnessioni;

class TObjectW9 {
public:
    TObjectW9() = default;
    virtual ~TObjectW9() = default;
};

// Objects bound to one connection.
class TObjectW9MT {
public:
    explicit TObjectW9MT(KLDatabase* PConnessionePrimaria) : FConnessionePrimaria(PConnessionePrimaria) {}
    virtual ~TObjectW9MT() = default;
    KLDatabase* ConnessionePrimaria() const { return FConnessionePrimaria; }

protected:
    KLDatabase* FConnessionePrimaria;
};

// Service objects that reach everything else through the connection manager.
class TObjectW9MTest {
public:
    explicit TObjectW9MTest(TKLGestoreConnessioni* PGestoreConnessioni)
        : FGestoreConnessioni(PGestoreConnessioni) {}
    virtual ~TObjectW9MTest() = default;
    TKLGestoreConnessioni* GestoreConnessioni() const { return FGestoreConnessioni; }

protected:
    TKLGestoreConnessioni* FGestoreConnessioni;
};
