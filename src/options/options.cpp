// The reading of the command line: each argument is an option (it begins with "-" and is more
// than "-"), the value of the option before it, or a word; a long option's value comes after
// "=" or as the next argument, which then must be no option itself.
#include "options/options.h"

#include "console/messages.h"

namespace options {

namespace {

// Turns the arguments into an Options value or a single error message in Italian. Parse takes them
// from left to right through a Reader, and the branch of each option pulls its own values from it;
// a word that no option takes is refused, unless it is the only argument and names a folder. Rules
// between options are checked after the last argument, so their order doesn't matter there. The
// first refusal ends the reading.
bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// Folds ASCII letters only, byte by byte and whatever the locale: "XLSX" equals "xlsx", but an
// accented letter in UTF-8 must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// What the user typed enters an error message only through here.
std::string Quoted(std::string_view text) { return "\"" + console::Printable(text) + "\""; }

// The formats' names, comma-separated.
std::string FormatList() {
  std::string list;
  for (const FormatName& f : kFormats) list += (list.empty() ? "" : ", ") + std::string(f.name);
  return list;
}

// The arguments, taken one by one.
class Reader {
 public:
  // Keeps a view, not a copy: the arguments must outlive the Reader.
  explicit Reader(std::span<const std::string> arguments) : arguments_(arguments) {}

  bool AtEnd() const { return next_ >= arguments_.size(); }
  // Checks no bound: call it only after AtEnd or ValueFollows has shown that an argument is left.
  const std::string& Take() { return arguments_[next_++]; }
  // Whether the next argument is there and no option: a value.
  bool ValueFollows() const { return !AtEnd() && !IsOption(arguments_[next_]); }

 private:
  std::span<const std::string> arguments_;
  std::size_t next_ = 0;
};

}  // namespace

// Reads `table`, so Parse must set that first.
bool Options::ExportsEveryTable() const { return SameLetters(table, kEveryTable); }

// An error met before the end wins even over --help: "--help pippo" is refused for its second
// word.
Parsed Parse(std::span<const std::string> arguments, const IsFolder& is_folder) {
  Parsed parsed;
  Options& o = parsed.options;
  // Clears the options, so that a refused command line leaves no half-read settings beside its
  // error.
  auto refuse = [&parsed](const std::string& why) {
    parsed.options = Options{};
    parsed.error = "annuario: " + why + "; per l'aiuto: annuario --help";
    return parsed;
  };
  // These only note what was given; the checks after the loop use them, so "--separatore ,
  // --esporta N061" is as good as the reverse.
  bool help = false;
  bool version = false;
  bool listing = false;
  bool exporting = false;
  bool separator = false;
  bool format = false;

  Reader args(arguments);
  while (!args.AtEnd()) {
    const std::string& arg = args.Take();
    if (!IsOption(arg)) {
      if (arguments.size() == 1 && !arg.empty() && is_folder(arg)) {
        o.folder = arg;
        continue;
      }
      if (arguments.size() == 1) return refuse(Quoted(arg) + " non è un'opzione né una cartella");
      return refuse(Quoted(arg) + " non è un'opzione");
    }
    // A long option and the value it carries after "=".
    std::string_view name = arg;
    std::optional<std::string> inline_value;
    // Cuts at the first "=": "--dati=a=b" gives the value "a=b", and "--dati=" an empty value, not
    // a missing one. Short options are not cut.
    if (const std::size_t equals = name.find('=');
        name.starts_with("--") && equals != std::string_view::npos) {
      inline_value = std::string(name.substr(equals + 1));
      name = name.substr(0, equals);
    }
    // The option's value: after "=", or the next argument when that is no option.
    auto value = [&]() -> std::optional<std::string> {
      // A value after "=" may begin with "-", which the next argument may not. Without "=", each
      // call takes an argument, so a branch calls this once.
      if (inline_value) return inline_value;
      if (args.ValueFollows()) return args.Take();
      return std::nullopt;
    };
    const bool flag = name == "-h" || name == "--help" || name == "-V" || name == "--version";
    if (flag && inline_value) return refuse(std::string(name) + " non vuole un valore");

    if (name == "-h" || name == "--help") {
      help = true;
    } else if (name == "-V" || name == "--version") {
      version = true;
    } else if (name == "--dati") {
      const std::optional<std::string> folder = value();
      if (!folder || folder->empty()) return refuse("--dati vuole il nome di una cartella");
      o.folder = folder;
    } else if (name == "--diocesi") {
      listing = true;
      // After "=" there is one value only: in "--diocesi=san marco" the second word is refused,
      // while "--diocesi san marco" takes both.
      if (inline_value) {
        o.diocesi.push_back(*inline_value);
      } else {
        while (args.ValueFollows()) o.diocesi.push_back(args.Take());
      }
    } else if (name == "--esporta") {
      const std::optional<std::string> table = value();
      if (!table || table->empty()) {
        return refuse(
            "--esporta vuole il nome di una tabella (per esempio N061 o diocesi:42) oppure tutto "
            "CARTELLA");
      }
      if (exporting) return refuse("--esporta si dà una volta sola");
      exporting = true;
      o.table = *table;
      if (o.ExportsEveryTable()) {
        // Asks the Reader and not value(), which for "--esporta=tutto tabelle" would give "tutto"
        // again.
        if (!args.ValueFollows()) return refuse("--esporta tutto vuole il nome di una cartella");
        o.export_folder = args.Take();
        if (o.export_folder.empty()) return refuse("--esporta tutto vuole il nome di una cartella");
      }
    } else if (name == "--separatore") {
      const std::optional<std::string> mark = value();
      // A missing value differs from both marks, so it is refused here and the dereference below
      // is sound.
      if (mark != ";" && mark != ",")
        return refuse("--separatore vuole ; oppure , (per esempio --separatore ,)");
      separator = true;
      o.separator = (*mark)[0];
    } else if (name == "--formato") {
      const std::optional<std::string> chosen = value();
      if (!chosen || chosen->empty())
        return refuse("--formato vuole il nome di un formato (" + FormatList() + ")");
      const FormatName* found = nullptr;
      for (const FormatName& f : kFormats) {
        if (SameLetters(*chosen, f.name)) found = &f;
      }
      if (!found) {
        return refuse("--formato: nessun formato si chiama " + Quoted(*chosen) +
                      " (i formati: " + FormatList() + ")");
      }
      format = true;
      o.format = found->format;
    } else {
      return refuse("opzione sconosciuta " + Quoted(arg));
    }
  }

  // Help, then version, drop all other options and skip the checks below.
  if (help) {
    o = Options{};
    o.action = Action::kHelp;
  } else if (version) {
    o = Options{};
    o.action = Action::kVersion;
  } else if (listing && exporting) {
    return refuse("--diocesi e --esporta non vanno insieme");
  } else if (separator && !exporting) {
    return refuse("--separatore vale solo con --esporta");
  } else if (format && !exporting) {
    return refuse("--formato vale solo con --esporta");
  } else if (exporting) {
    o.action = Action::kExport;
  } else if (listing) {
    o.action = Action::kListDiocesi;
  }
  // With none of these options the action stays the one Options starts with.
  return parsed;
}

}  // namespace options
