#!/bin/sh
# A plug-in program for the tests. Its one argument is "-F" and the exchange file. The element
# <modo> of the parameter document chooses what it does:
#   (none)   writes the document back with the root "Risultati" and, as further results, the mode
#            of the file and of its folder, its working folder and its argument count;
#   errore   writes an error sentence over the file and exits with 1;
#   errore_eco  writes an error sentence quoting the whole document and exits with 1;
#   errore_lungo  writes over the file "Errore lungo: ", as many "x" as the element <riempimento>
#            says, the text of <Connessione> as the document writes it (with an element
#            <riferimenti>, its password, the last attribute "Password={...}", written with
#            references as below), then 8 MiB of "y", and exits with 1;
#   accesso_negato  writes over the file a sentence ending with the password of <Connessione>
#            ("Password={...}") and exits with 1: converted by iconv to the encoding that the
#            element <codifica> names, or else in UTF-8 but for a letter written in Latin-1. With
#            an element <frase>, that sentence in UTF-8 (then converted as <codifica> says); with
#            an element <riferimenti>, the password written with XML's references: "nominati"
#            (each of & < > " ' by name), "decimali" or "esadecimali" (every character by its
#            number);
#   esci1    exits with 1 and leaves the file as it is;
#   crash    is killed by SIGSEGV;
#   blocco   waits far longer than any test's time limit.
# A copy of the program that has beside it a file of its name with the extension ".err" (in a
# test's own folder) writes that file's bytes over the exchange file and exits with 1, whatever the
# document says: a program that writes its error sentence into a buffer of a fixed size. A copy
# that has beside it a file of its name with the extension ".cartella" leaves a folder where the
# exchange file was and exits with 0.
# A copy of the program that has beside it a file of its name with the extension ".doc" first
# copies the exchange file's bytes, the document it was given, into that file.
file="${1#-F}"
errore="${0%.exe}.err"
copia="${0%.exe}.doc"
[ -f "$copia" ] && cat "$file" > "$copia"
if [ -f "$errore" ]; then
  cat "$errore" > "$file"
  exit 1
fi
if [ -f "${0%.exe}.cartella" ]; then
  rm -f "$file" && mkdir "$file"
  exit 0
fi
doc=$(cat "$file") || exit 2
riferimenti=$(printf '%s' "$doc" | sed -n 's/.*<riferimenti>\(.*\)<\/riferimenti>.*/\1/p')

# The XML text $1 written with the references that $riferimenti names: the text as it is meant,
# then each of its characters by name or by its number (from UTF-32BE, 4 bytes each).
con_riferimenti() {
  testo=$(printf '%s' "$1" | sed -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g')
  case "$riferimenti" in
  nominati)
    printf '%s' "$testo" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' \
      -e "s/'/\\&apos;/g" ;;
  *)
    [ "$riferimenti" = esadecimali ] && forma='&#x%X;' || forma='&#%d;'
    printf '%s' "$testo" | iconv -f UTF-8 -t UTF-32BE | od -An -v -tu1 |
      awk -v forma="$forma" '{ for (i = 1; i <= NF; i++) { n = n * 256 + $i; if (++k == 4) { printf forma, n; n = 0; k = 0 } } }' ;;
  esac
}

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
  if [ -n "$riferimenti" ]; then
    password=${connessione#*Password=\{}
    connessione="${connessione%%Password=\{*}Password={$(con_riferimenti "${password%\}}")}"
  fi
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
  frase=$(printf '%s' "$doc" | sed -n 's/.*<frase>\(.*\)<\/frase>.*/\1/p')
  [ -z "$riferimenti" ] || password=$(con_riferimenti "$password")
  if [ -n "$frase" ]; then
    printf '%s%s' "$frase" "$password" | iconv -f UTF-8 -t "${codifica:-UTF-8}" > "$file" || exit 2
  elif [ -z "$codifica" ]; then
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
