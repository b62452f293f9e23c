#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds a C and a C++ host with the installed
# header and pkg-config file only, and runs them without LD_LIBRARY_PATH; each prints "ok". The
# installed kelo-makedb then makes the demo database from the installed schema, and the build's
# sample caller reads its version through the installed library.
#   install_test.sh <build folder> <C compiler> <C++ compiler> [flags of the build's own, e.g. sanitizers]
set -euo pipefail
build=$1 cc=$2 cxx=$3 extra=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
# The install line of the README: a stripped install, hosts linked with an rpath to the installed
# library, run without LD_LIBRARY_PATH.
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for f in include/kelo/kelo.h lib/libkelo.so lib/Interprete.so lib/pkgconfig/kelo.pc bin/kelo-makedb \
  share/kelo/schema/010_core.sql share/kelo/schema/demo/100_azienda.sql; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
# Only the installed files: no other pkg-config folder, nothing of the source or build tree.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
read -r -a flags <<<"$(pkg-config --cflags --libs kelo)"
read -r -a extra_flags <<<"$extra"
rpath="-Wl,-rpath,$prefix/lib"
cd "$work"
"$cc" -std=c11 -Wall -Wextra -Werror -pedantic "${extra_flags[@]}" "$here/host.c" "${flags[@]}" "$rpath" -o host_c
"$cxx" -std=c++17 -Wall -Wextra -Werror -pedantic "${extra_flags[@]}" "$here/host.cpp" "${flags[@]}" "$rpath" \
  -o host_cpp
version=$(pkg-config --modversion kelo)
for host in host_c host_cpp; do
  out=$(env -u LD_LIBRARY_PATH "./$host" "$version")
  [ "$out" = ok ] || { echo "$host printed: $out" >&2; exit 1; }
done
# A database made with the prefix alone: the schema, then the demo catalogue.
"$prefix/bin/kelo-makedb" "$prefix/share/kelo/schema" "$work/demo.db" "$prefix/share/kelo/schema/demo"
[ -f "$work/demo.db" ] && [ -f "$work/demo.db-aux" ] || { echo "kelo-makedb made no database" >&2; exit 1; }
out=$(env -u LD_LIBRARY_PATH XDG_CONFIG_HOME="$work/config" "$build/bin/kelo-caller" --library "$prefix/lib/libkelo.so" \
  --local-db "$work/demo.db" versions sql "SELECT c_articolo FROM art_generali WHERE c_articolo = 'BASE60'")
[[ $out =~ ^"versione_dll: $version"$'\n''versione_db: '[0-9.]+$'\n''<?xml ' ]] &&
  [[ $out == *'<ROW c_articolo="BASE60"/>'* ]] ||
  { echo "the installed library on the database kelo-makedb made printed: $out" >&2; exit 1; }
echo "installed library, header and pkg-config file work from C and C++; kelo-makedb makes a database"
