// The diocese register load and the diocese name table with its fill spaces.
#include "scopes/register.h"

#include "console/text.h"

namespace scopes {

namespace {

// The names as written in the source, fill spaces included; turned into code page 437 once.
constexpr const char8_t* kNames[kDiocesi] = {
    u8"Avezzano                       ",                           // 1
    u8"Campobasso Boiano              ",                           // 2
    u8"Chieti Vasto                   ",                           // 3
    u8"Isernia Venafro                ",                           // 4
    u8"L'Aquila                       ",                           // 5
    u8"Lanciano Ortona                ",                           // 6
    u8"Pescara Penne                  ",                           // 7
    u8"Sulmona Valva                  ",                           // 8
    u8"Teramo Atri                    ",                           // 9
    u8"Termoli Larino                 ",                           // 10
    u8"Trivento                       ",                           // 11
    u8"Acerenza                       ",                           // 12
    u8"Matera Irsina                  ",                           // 13
    u8"Melfi Rapolla Venosa           ",                           // 14
    u8"Potenza M.Lucano Marsico Nuovo ",                           // 15
    u8"Tricarico                      ",                           // 16
    u8"Tursi Lagonegro                ",                           // 17
    u8"Cassano all'Ionio              ",                           // 18
    u8"Catanzaro Squillace            ",                           // 19
    u8"Cosenza Bisignano              ",                           // 20
    u8"Crotone Santa Severina         ",                           // 21
    u8"Lamezia Terme                  ",                           // 22
    u8"Locri Gerace                   ",                           // 23
    u8"Lungro                         ",                           // 24
    u8"Mileto Nicotera Tropea         ",                           // 25
    u8"Oppido Mamertina Palmi         ",                           // 26
    u8"Reggio Calabria Bova           ",                           // 27
    u8"Rossano Cariati                ",                           // 28
    u8"S.Marco Argentano Scalea       ",                           // 29
    u8"Acerra                         ",                           // 30
    u8"Alife Caiazzo                  ",                           // 31
    u8"Amalfi Cava Dei Tirreni        ",                           // 32
    u8"Ariano Irpino Lacedonia        ",                           // 33
    u8"Avellino                       ",                           // 34
    u8"Aversa                         ",                           // 35
    u8"Benevento                      ",                           // 36
    u8"Capua                          ",                           // 37
    u8"Caserta                        ",                           // 38
    u8"C.Sannita Telese S.A.Dei Goti  ",                           // 39
    u8"Ischia                         ",                           // 40
    u8"Montevergine                   ",                           // 41
    u8"Napoli                         ",                           // 42
    u8"Nocera Inferiore Sarno         ",                           // 43
    u8"Nola                           ",                           // 44
    u8"Pompei                         ",                           // 45
    u8"Pozzuoli                       ",                           // 46
    u8"Salerno Campagna Acerno        ",                           // 47
    u8"S.A.LombardiConzaNuscoBisaccia ",                           // 48
    u8"SS. Trinità Di Cava Dè Tirreni ",                           // 49
    u8"Sessa Aurunca                  ",                           // 50
    u8"Sorrento Castell. Di Stabia    ",                           // 51
    u8"Teano Calvi                    ",                           // 52
    u8"Teggiano Policastro            ",                           // 53
    u8"Vallo Della Lucania            ",                           // 54
    u8"Bologna                        ",                           // 55
    u8"Carpi                          ",                           // 56
    u8"Cesena Sarsina                 ",                           // 57
    u8"Faenza Modigliana              ",                           // 58
    u8"Ferrara Comacchio              ",                           // 59
    u8"Fidenza                        ",                           // 60
    u8"Forli' Bertinoro               ",                           // 61
    u8"Imola                          ",                           // 62
    u8"Modena Nonantola               ",                           // 63
    u8"Parma                          ",                           // 64
    u8"Piacenza Bobbio                ",                           // 65
    u8"Ravenna Cervia                 ",                           // 66
    u8"Reggio Emilia Guastalla        ",                           // 67
    u8"Rimini                         ",                           // 68
    u8"S.Marino Montefeltro           ",                           // 69
    u8"Albano                         ",                           // 70
    u8"Anagni Alatri                  ",                           // 71
    u8"Civita Castellana              ",                           // 72
    u8"Civitavecchia Tarquinia        ",                           // 73
    u8"Frascati                       ",                           // 74
    u8"Frosinone Veroli Ferentino     ",                           // 75
    u8"Gaeta                          ",                           // 76
    u8"Latina Terracina Sezze Priverno",                           // 77
    u8"Montecassino                   ",                           // 78
    u8"Ostia (Dati inclusi nella dioc. di Roma)",                  // 79
    u8"Palestrina                     ",                           // 80
    u8"Porto Santa Rufina             ",                           // 81
    u8"Rieti                          ",                           // 82
    u8"Roma                           ",                           // 83
    u8"Sabina Poggio Mirteto          ",                           // 84
    u8"S.Paolo Fuori Le Mura (Dati inclusi nella dioc. di Roma)",  // 85
    u8"S.Maria Grottaferrata (Dati inclusi nella dioc. di Roma)",  // 86
    u8"Sora Aquino Pontecorvo         ",                           // 87
    u8"Subiaco                        ",                           // 88
    u8"Tivoli                         ",                           // 89
    u8"Velletri Segni                 ",                           // 90
    u8"Viterbo                        ",                           // 91
    u8"Albenga Imperia                ",                           // 92
    u8"Chiavari                       ",                           // 93
    u8"Genova                         ",                           // 94
    u8"La Spezia Sarzana Brugnato     ",                           // 95
    u8"Savona Noli                    ",                           // 96
    u8"Tortona                        ",                           // 97
    u8"Ventimiglia San Remo           ",                           // 98
    u8"Bergamo                        ",                           // 99
    u8"Brescia                        ",                           // 100
    u8"Como                           ",                           // 101
    u8"Crema                          ",                           // 102
    u8"Cremona                        ",                           // 103
    u8"Lodi                           ",                           // 104
    u8"Mantova                        ",                           // 105
    u8"Milano                         ",                           // 106
    u8"Pavia                          ",                           // 107
    u8"Vigevano                       ",                           // 108
    u8"Ancona Osimo                   ",                           // 109
    u8"Ascoli Piceno                  ",                           // 110
    u8"Camerino S.Severino Marche     ",                           // 111
    u8"Fabriano Matelica              ",                           // 112
    u8"Fano Fossombrone Cagli Pergola ",                           // 113
    u8"Fermo                          ",                           // 114
    u8"Jesi                           ",                           // 115
    u8"Loreto                         ",                           // 116
    u8"Macer.Tolent.Recan. Cing. Treia",                           // 117
    u8"Pesaro                         ",                           // 118
    u8"S.B.d.Tronto Ripatransone Mont.",                           // 119
    u8"Senigallia                     ",                           // 120
    u8"Urbino Urbania S.A. in Vado    ",                           // 121
    u8"Acqui                          ",                           // 122
    u8"Alba                           ",                           // 123
    u8"Alessandria                    ",                           // 124
    u8"Aosta                          ",                           // 125
    u8"Asti                           ",                           // 126
    u8"Biella                         ",                           // 127
    u8"Casale Monferrato              ",                           // 128
    u8"Cuneo                          ",                           // 129
    u8"Fossano                        ",                           // 130
    u8"Ivrea                          ",                           // 131
    u8"Mondovi'                       ",                           // 132
    u8"Novara                         ",                           // 133
    u8"Pinerolo                       ",                           // 134
    u8"Saluzzo                        ",                           // 135
    u8"Susa                           ",                           // 136
    u8"Torino                         ",                           // 137
    u8"Vercelli                       ",                           // 138
    u8"Altamura Gravina Acquaviva d.F.",                           // 139
    u8"Andria                         ",                           // 140
    u8"Bari Bitonto                   ",                           // 141
    u8"Brindisi Ostuni                ",                           // 142
    u8"Castellaneta                   ",                           // 143
    u8"Cerignola Ascoli Satriano      ",                           // 144
    u8"Conversano Monopoli            ",                           // 145
    u8"Foggia Bovino                  ",                           // 146
    u8"Lecce                          ",                           // 147
    u8"Lucera Troia                   ",                           // 148
    u8"Manfredonia Vieste             ",                           // 149
    u8"Molfetta Ruvo Giovinaz.Terlizzi",                           // 150
    u8"Nardo' Gallipoli               ",                           // 151
    u8"Oria                           ",                           // 152
    u8"Otranto                        ",                           // 153
    u8"San Severo                     ",                           // 154
    u8"Taranto                        ",                           // 155
    u8"Trani Barletta Bisceglie       ",                           // 156
    u8"Ugento S.Maria di Leuca        ",                           // 157
    u8"Ales Terralba                  ",                           // 158
    u8"Alghero Bosa                   ",                           // 159
    u8"Cagliari                       ",                           // 160
    u8"Iglesias                       ",                           // 161
    u8"Lanusei                        ",                           // 162
    u8"Nuoro                          ",                           // 163
    u8"Oristano                       ",                           // 164
    u8"Ozieri                         ",                           // 165
    u8"Sassari                        ",                           // 166
    u8"Tempio Ampurias                ",                           // 167
    u8"Acireale                       ",                           // 168
    u8"Agrigento                      ",                           // 169
    u8"Caltagirone                    ",                           // 170
    u8"Caltanissetta                  ",                           // 171
    u8"Catania                        ",                           // 172
    u8"Cefalù                         ",                           // 173
    u8"Mazara Del Vallo               ",                           // 174
    u8"Messina Lipari S.L.del Mela    ",                           // 175
    u8"Monreale                       ",                           // 176
    u8"Nicosia                        ",                           // 177
    u8"Noto                           ",                           // 178
    u8"Palermo                        ",                           // 179
    u8"Patti                          ",                           // 180
    u8"Piana Degli Albanesi           ",                           // 181
    u8"Piazza Armerina                ",                           // 182
    u8"Ragusa                         ",                           // 183
    u8"Siracusa                       ",                           // 184
    u8"Trapani                        ",                           // 185
    u8"Arezzo Cortona Sansepolcro     ",                           // 186
    u8"Fiesole                        ",                           // 187
    u8"Firenze                        ",                           // 188
    u8"Grosseto                       ",                           // 189
    u8"Livorno                        ",                           // 190
    u8"Lucca                          ",                           // 191
    u8"Massa Carrara Pontremoli       ",                           // 192
    u8"Massa Marittima Piombino       ",                           // 193
    u8"Monte Oliveto Maggiore         ",                           // 194
    u8"Montepulciano Chiusi Pienza    ",                           // 195
    u8"Pescia                         ",                           // 196
    u8"Pisa                           ",                           // 197
    u8"Pistoia                        ",                           // 198
    u8"Pitigliano Sovana Orbetello    ",                           // 199
    u8"Prato                          ",                           // 200
    u8"San Miniato                    ",                           // 201
    u8"Siena C. Val D'Elsa Montalcino ",                           // 202
    u8"Volterra                       ",                           // 203
    u8"Adria Rovigo                   ",                           // 204
    u8"Belluno Feltre                 ",                           // 205
    u8"Bolzano Bressanone             ",                           // 206
    u8"Chioggia                       ",                           // 207
    u8"Concordia Pordenone            ",                           // 208
    u8"Gorizia                        ",                           // 209
    u8"Padova                         ",                           // 210
    u8"Trento                         ",                           // 211
    u8"Treviso                        ",                           // 212
    u8"Trieste                        ",                           // 213
    u8"Udine                          ",                           // 214
    u8"Venezia                        ",                           // 215
    u8"Verona                         ",                           // 216
    u8"Vicenza                        ",                           // 217
    u8"Vittorio Veneto                ",                           // 218
    u8"Assisi Nocera Umbra Gualdo Tad.",                           // 219
    u8"Citta' Di Castello             ",                           // 220
    u8"Foligno                        ",                           // 221
    u8"Gubbio                         ",                           // 222
    u8"Orvieto Todi                   ",                           // 223
    u8"Perugia Città Delle Pieve      ",                           // 224
    u8"Spoleto Norcia                 ",                           // 225
    u8"Terni Narni Amelia             ",                           // 226
};

}  // namespace

// The table is addressed by code minus one, so a caller holding a diocese code subtracts 1 first,
// as LookUpDiocesiName and DiocesiNameUnfilled both do: Roma, code 83, is element 82. The index is
// not checked, so a code must be known to lie in 1 to 226 before it is used here; code 0 would
// already fall outside the array. The reference stays valid for the rest of the run, and the
// strings are const, which is why DiocesiNameUnfilled takes its own copy before it cuts the fill
// spaces off.
const std::array<std::string, kDiocesi>& DiocesiNameTable() {
  // A static inside the function is initialised when control first reaches it, so the 226
  // conversions run at the first call and later calls find the finished table. It also means that
  // the initialiser of a global in another source file may call this function: a table at
  // namespace scope might not have been built by then. If two threads make the first call
  // together, one builds and the other waits. If a conversion throws, the table counts as not
  // initialised and the next call starts over.
  static const std::array<std::string, kDiocesi> table = [] {
    // The names are gathered in a local array that can be written to, because the static table is
    // const and could not be filled by a loop once it exists.
    std::array<std::string, kDiocesi> t;
    // Position is the only link between a name and its code: k = 0 is Avezzano, code 1, and k =
    // 225 is Terni Narni Amelia, code 226. A row inserted or removed in the middle of kNames would
    // shift the code of each name after it, and with one row too few the array would still
    // compile, its last pointer null. The cast is needed because u8 literals are char8_t in C++20,
    // which does not convert to const char* by itself; the bytes are unchanged by it. Widths hold
    // only after the conversion: "SS. Trinità Di Cava Dè Tirreni " is 33 bytes in UTF-8 and 31 in
    // code page 437, where each accented letter takes one byte.
    for (int k = 0; k < kDiocesi; ++k)
      t[k] = console::Cp437(reinterpret_cast<const char*>(kNames[k]));
    // The array becomes the static table only here, as a whole, so no caller can meet a table that
    // is partly filled.
    return t;
  }();
  // Handing out a reference spares a copy of 226 strings at each call, which matters to
  // FindDiocesi: it comes here once for each code it tests.
  return table;
}

// This has to run before DiocesiScope, which decides from p.DiocesiStatus whether the chosen
// diocese has a table and which layout it gets. That screen looks only at the array and never goes
// back to the register file. Since the array is passed by reference to ReadRegister, its type in
// Program must remain an array of kDiocesi + 1 floats, or this call no longer compiles.
void LoadRegister(program::Program& p) { ReadRegister(p.files, p.DiocesiStatus); }

// The array has 227 elements so that a diocese code can be the index as it stands, unlike the name
// table, which is shifted by one: for Roma, code 83, the status is status[83] while the name is
// DiocesiNameTable()[82]. Element 0 belongs to no diocese and is left as the caller had it. The
// other elements are overwritten in code order as the reading goes on.
void ReadRegister(console::Files& files, std::array<float, kDiocesi + 1>& status) {
  // The open comes first because the reads below name the file only by its number, and this call
  // is what ties that number to "ANAG06". As the register is not closed after the loop, OpenTable
  // later opens the table data file while this number may still be in use, so kTableFile has to be
  // a different number.
  files.FileOpenInput(program::kRegisterFile, "ANAG06");
  // The place of a record in the file gives its diocese code; no code is read and compared, so the
  // records must stand in code order with none left out. The loop takes 226 times 3, or 678,
  // numbers in all. For code 79 it reads the 235th to the 237th, and the 237th is the status.
  for (int k = 1; k <= kDiocesi; ++k) {
    // The first two numbers of the record are read only to move past them, and their values are
    // dropped. Both reads are needed to stay in step: with just one of them, status[1] would
    // receive the second number of record 1 and status[2] the first number of record 2, and the
    // error would grow from there.
    files.FileReadNumber(program::kRegisterFile);
    files.FileReadNumber(program::kRegisterFile);
    // DiocesiScope tests this value with exact comparisons, which a float allows for small whole
    // numbers. A 0 sends the user to the NoData screen, a 2 selects table layout 2, and any other
    // value leaves layout 1 and opens the diocese's table.
    status[k] = files.FileReadNumber(program::kRegisterFile);
  }
}

// The function returns nothing, so a caller cannot tell a match from a miss: after a miss,
// DiocesiName still holds the name from an earlier lookup. DiocesiScope avoids this by calling it
// only after WholeBetween has accepted the code as a whole number from 1 to 226. A new caller
// needs a similar check if an old name must not be shown.
void LookUpDiocesiName(program::Program& p, float code) {
  // Each code is compared in turn: casting `code` to int would be undefined for a huge value.
  for (int k = 1; k <= kDiocesi; ++k) {
    // Here k is converted to float, which is exact for numbers this small, so the test holds only
    // for the whole number itself. 83 matches at k = 83, whereas 83.5 matches neither 83 nor 84
    // and runs through to the end of the loop. Infinity and NaN equal none of the values either,
    // and end the same way.
    if (code == k) {
      // The name is taken with its fill spaces, so the diocese screen prints them too;
      // DiocesiNameUnfilled is the one to use where they are unwanted. The length cannot be taken
      // as 31 for every code: the text for code 79, with its note about Roma, has 40 characters.
      p.DiocesiName = DiocesiNameTable()[k - 1];
      // At most one k can equal the code, so leaving here changes no result and only saves the
      // remaining comparisons.
      return;
    }
  }
}

}  // namespace scopes
