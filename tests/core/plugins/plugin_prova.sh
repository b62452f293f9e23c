#!/bin/sh
# A plug-in program for the tests. Its one argument is "-F" and the exchange file. The element
# <modo> of the parameter document chooses what it does:
#   (none)   writes the document back with the root "Risultati" and, as further results, the mode
#            of the file and of its folder, its working folder and its argument count;
#   errore   writes an error sentence over the file and exits with 1;
#   errore_eco  writes an error sentence quoting the whole document and exits with 1;
#   errore_lungo  writes over the file "Errore lungo: ", as many "x" as the element <riempimento>
#            says, the text of <Connessione> as the document writes it, then 8 MiB of "y", and
#            exits with 1;
#   accesso_negato  writes over the file a sentence ending with the password of <Connessione>
#            ("Password={...}") and exits with 1: converted by iconv to the encoding that the
#            element <codifica> names, or else in UTF-8 but for a letter written in Latin-1;
#   esci1    exits with 1 and leaves the file as it is;
#   crash    is killed by SIGSEGV;
#   blocco   waits far longer than any test's time limit.
file="${1#-F}"
doc=$(cat "$file") || exit 2
case "$doc" in
*"<modo>errore</modo>"*)
  printf 'Articolo senza programma di taglio' > "$file"
  exit 1 ;;
*"<modo>errore_eco</modo>"*)
  printf 'Errore sul documento %s' "$doc" > "$file"
  exit 1 ;;
*"<modo>errore_lungo</modo>"*)
  n=$(printf '%s' "$doc" | sed -n 's/.*<riempimento>\([0-9]*\)<\/riempimento>.*/\1/p')
  connessione=$(printf '%s' "$doc" | sed -n 's/.*<Connessione>\(.*\)<\/Connessione>.*/\1/p')
  {
    printf 'Errore lungo: '
    head -c "${n:-0}" /dev/zero | tr '\0' x
    printf '%s' "$connessione"
    head -c 8388608 /dev/zero | tr '\0' y
  } > "$file"
  exit 1 ;;
*"<modo>accesso_negato</modo>"*)
  password=$(printf '%s' "$doc" | sed -n 's/.*Password={\([^}]*\)}.*/\1/p')
  codifica=$(printf '%s' "$doc" | sed -n 's/.*<codifica>\(.*\)<\/codifica>.*/\1/p')
  if [ -z "$codifica" ]; then
    printf 'Accesso negato (utente non abilitato \350) per %s' "$password" > "$file"
  else
    printf 'Accesso negato (utente non abilitato \303\250) per %s' "$password" |
      iconv -f UTF-8 -t "$codifica" > "$file" || exit 2
  fi
  exit 1 ;;
*"<modo>esci1</modo>"*) exit 1 ;;
*"<modo>crash</modo>"*) kill -SEGV $$ ;;
*"<modo>blocco</modo>"*) sleep 300 ; exit 0 ;;
esac
extra="<modo_file>$(stat -c %a "$file")</modo_file><modo_cartella>$(stat -c %a "$(dirname "$file")")</modo_cartella><cartella_lavoro>$(pwd)</cartella_lavoro><argomenti>$#</argomenti><file_scambio>$file</file_scambio>"
printf '%s' "$doc" | sed -e 's/<Parametri>/<Risultati>/' -e "s#</Parametri>#${extra}</Risultati>#" > "$file"
