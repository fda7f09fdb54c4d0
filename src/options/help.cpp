// The text of `annuario --help`: what every system shares, around this system's own lines.
#include "options/options.h"

namespace options {

namespace {

// Joins the help from fixed pieces and two variable ones: the lines made from kFormats and the
// system's own lines from SystemHelp. Each piece ends with a line break, and HelpText puts nothing
// between them, so a blank line between two sections has to belong to one of the pieces. This
// first piece stops at "--formato" with a colon, since the list of formats comes straight after
// it.
constexpr std::string_view kUsage =
    "Uso: annuario [--dati CARTELLA | CARTELLA]\n"
    "     annuario --diocesi [PAROLE | CODICE]\n"
    "     annuario --esporta NOME|tutto CARTELLA [--separatore ,] [--formato NOME]\n"
    "              [--dati CARTELLA]\n"
    "     annuario --help | --version\n"
    "\n"
    "Consultazione e stampa delle tabelle dell'ANNUARIO 2006 (a.s. 05/06):\n"
    "dati nazionali, per circoscrizione, per regione pastorale e per diocesi.\n"
    "Serve un terminale di almeno 80x25 caratteri.\n"
    "\n"
    "Opzioni:\n"
    "  --dati CARTELLA     legge l'annuario da CARTELLA invece che dalla cartella\n"
    "                      corrente (senza --dati vale la variabile ANNUARIO_DATI,\n"
    "                      se data); \"annuario CARTELLA\" vale \"annuario --dati\n"
    "                      CARTELLA\"\n"
    "  --diocesi [PAROLE]  scrive, senza terminale, una riga per diocesi: il codice\n"
    "                      su tre colonne, uno spazio e il nome (in UTF-8); con\n"
    "                      PAROLE solo quelle il cui nome le contiene tutte,\n"
    "                      maiuscole e accenti a parte (\"--diocesi trinita\" trova\n"
    "                      la 49), con un numero la diocesi di quel codice; esce\n"
    "                      con 1 se non ne trova\n"
    "  --esporta NOME      scrive, senza terminale, la tabella NOME in CSV\n"
    "                      sull'uscita standard: N061 ... N064, R061 ... R0616,\n"
    "                      D061 ... D06226, oppure nazionale, nord, centro, sud,\n"
    "                      regione:N, diocesi:N; in UTF-8 con il BOM e ';' fra i\n"
    "                      campi (per i fogli di calcolo in italiano)\n"
    "  --esporta tutto CARTELLA\n"
    "                      scrive ogni tabella in CARTELLA come NOME.csv, con\n"
    "                      l'indice indice.csv (la crea se manca); in forma lunga\n"
    "                      annuario.csv e datapackage.json\n"
    "  --separatore ,      CSV con la virgola (RFC 4180), senza il BOM\n"
    "  --formato NOME      con --esporta, la forma dei file (predefinita la prima):\n";

// Goes on with the option list where the format lines leave off, so it must begin with an option
// and not with a blank line. Its closing blank line sets off the "Ambiente:" section that
// SystemHelp begins with.
constexpr std::string_view kRest =
    "  -h, --help          scrive questo aiuto\n"
    "  -V, --version       scrive la versione\n"
    "\n"
    "File letti dalla cartella dell'annuario (testo in code page 437, righe chiuse\n"
    "da CR LF):\n"
    "  ANAG06              anagrafe delle 226 diocesi (tre numeri per diocesi)\n"
    "  N061 ... N064       tabelle nazionale e delle circoscrizioni, con NT061 ...\n"
    "                      NT064\n"
    "  R061 ... R0616      tabelle delle regioni pastorali, con RT061 ... RT0616\n"
    "  D061 ... D06226     tabelle delle diocesi, con DT061 ... DT06226\n"
    "\n";

// These codes are only told here, not set: a change to what the program returns needs the same
// change in this text.
constexpr std::string_view kExit =
    "Esce con 0 alla fine normale, 1 dopo un errore fatale o quando --diocesi non\n"
    "trova nessuna diocesi, 2 con una riga di comando sbagliata, senza un terminale\n"
    "adatto, con una cartella dell'annuario in cui non si entra, con\n"
    "ANNUARIO_PRINTER_ENCODING sconosciuta, quando --esporta non esporta ogni\n"
    "tabella chiesta o quando la memoria non basta.\n";

}  // namespace

// The order of the appends is the order on the screen.
std::string HelpText() {
  std::string text(kUsage);
  // The text before this list calls its first format the default, so the order of kFormats is part
  // of what the help says.
  for (const FormatName& f : kFormats) {
    // The 22 blanks put each format under the descriptions of the options: "  --formato NOME"
    // takes 16 columns and 6 blanks follow it.
    text += "                      " + std::string(f.name) + ": " + std::string(f.help) + "\n";
  }
  text += kRest;
  text += SystemHelp();
  text += kExit;
  return text;
}

}  // namespace options
