#pragma once
#include <cstdint>

// The rounding routines the price computations of the whole system share. Every expression is
// evaluated in the order written here: results must match to the last bit.

// 10 to the power n, the same double as std::pow(10.0, n) (from a table for the exponents the
// rounding routines meet, without calling pow).
double PowerOfTen(int n);
// Integer rounding with a threshold t (callers pass 0.5): the fraction of x is first brought to
// four decimals (ties to even), then x goes one unit away from zero when that fraction reaches t.
// With t = 0.5 this is rounding half away from zero judged on four decimals.
double KLArrotondaMezzo(double x, double t);
// x rounded with KLArrotondaMezzo at `cifre` decimals.
double KLArrotondaDecimali(int cifre, double x, double t);
// a + b, a - b, a * b rounded half away from zero at `cifre` decimals (to an integer when 0).
double KLSommaArrotondata(int cifre, double a, double b);
double KLSottraiArrotondato(int cifre, double a, double b);
double KLMoltiplicaArrotondato(int cifre, double a, double b);
// Rounding kinds at `cifre` decimals: 0 none, 1 half away from zero, 2 up (away from zero),
// 3 truncate (towards zero); any other kind gives 0. Kinds 2 and 3 judge the decimals on the
// decimal value a caller sees (15 significant digits), not on the binary fraction: up keeps an
// amount that already has the decimals asked for (465.6 at one decimal, a sum 6984.000000000002
// at none, given as 6984).
double KLArrotondaPerTipo(int tipo, int cifre, double x);
// v brought onto the grid of steps s starting at origin o (towards o); v itself when s is 0.
double KLArrotondaAPasso(double o, double v, double s);
// A dimension in ten-thousandths of its unit (the form of the technical sheets' dimensions):
// x times 10000 rounded half to even. Every path from a dimension to a sheet (the dressing's, the
// price object's, the article views', a sheet read back) uses this one routine, so equal
// dimensions give equal sheets. A value with no ten-thousandths (not a number, an infinity,
// beyond the 64-bit range) raises rtl::EConvertError naming it.
int64_t DimensionTenThousandths(double x);
// Whether two dimensions are one dimension in ten-thousandths (DimensionTenThousandths): values
// that differ only by floating-point noise compare equal. A value with no ten-thousandths (not a
// number, beyond the 64-bit range) equals only itself.
bool SameDimension(double a, double b);
// A dimension of a sheet (ten-thousandths of its unit) as the dimension it stands for.
inline double DimensionOfTenThousandths(int64_t t) {
    return static_cast<double>(t) / 10000.0;
}
