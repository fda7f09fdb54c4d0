#!/usr/bin/env python3
"""Writes the invented sample yearbook of annuario into data/.

The yearbook is a set of plain text files in code page 437 with CR LF line ends:
  ANAG06            the diocese register: 226 lines "region,institutes,status";
  N061, NT061       national table and its text (layout 0, 83 lines);
  N062-N064, NT06x  area tables North, Centre, South (layout 1, 84 lines);
  R061-R0616, RT06x pastoral-region tables (layout 0, 83 lines);
  D06<code>, DT06<code>  diocese tables for every diocese whose status is not 0
                    (status 1: layout 1, 84 lines; status 2: layout 2, 14 lines).
All figures are invented (seeded random, so every run writes the same bytes): school
institutes, classes, pupils and teachers per school level and management. Each diocese gets
its own figures; a region is the sum of its dioceses, an area the sum of its regions and the
national table the sum of the areas. Within every table the totals are sums of their parts.

Usage: make_sample.py [--check]   (--check only verifies the files already in data/)
"""

import os
import random
import re
import sys

DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# Register statuses: 0 no table (79, 85 and 86 are counted within Rome), 2 short table.
NO_DATA = {24, 41, 78, 79, 85, 86, 116, 194}
SHORT = {11, 16, 88, 162, 177, 196}

# Pastoral regions: code, name, first and last diocese code, area (1 North, 2 Centre, 3 South).
REGIONS = [
    (1, "ABRUZZO MOLISE", 1, 11, 3),
    (2, "BASILICATA", 12, 17, 3),
    (3, "CALABRIA", 18, 29, 3),
    (4, "CAMPANIA", 30, 54, 3),
    (5, "EMILIA ROMAGNA", 55, 69, 1),
    (6, "LAZIO", 70, 91, 2),
    (7, "LIGURIA", 92, 98, 1),
    (8, "LOMBARDIA", 99, 108, 1),
    (9, "MARCHE", 109, 121, 2),
    (10, "PIEMONTE", 122, 138, 1),
    (11, "PUGLIA", 139, 157, 3),
    (12, "SARDEGNA", 158, 167, 3),
    (13, "SICILIA", 168, 185, 3),
    (14, "TOSCANA", 186, 203, 2),
    (15, "TRIVENETO", 204, 218, 1),
    (16, "UMBRIA", 219, 226, 2),
]
AREAS = {1: "NORD", 2: "CENTRO", 3: "SUD"}

# Larger dioceses get more schools.
BIG = {83: 9.0, 106: 8.0, 42: 6.0, 137: 5.0, 179: 4.0, 172: 3.0, 94: 3.0, 141: 3.0, 188: 3.0,
       55: 3.0, 100: 3.0, 99: 2.5, 210: 2.5, 215: 2.5, 216: 2.5, 47: 2.5, 160: 2.0, 212: 2.0}

# Diocese names by code, for the headings (79, 85 and 86 have no table).
DIOCESE_NAMES = [
    # 1
    'Avezzano', 'Campobasso Boiano', 'Chieti Vasto', 'Isernia Venafro',
    # 5
    "L'Aquila", 'Lanciano Ortona', 'Pescara Penne', 'Sulmona Valva',
    # 9
    'Teramo Atri', 'Termoli Larino', 'Trivento', 'Acerenza',
    # 13
    'Matera Irsina', 'Melfi Rapolla Venosa', 'Potenza M.Lucano Marsico Nuovo', 'Tricarico',
    # 17
    'Tursi Lagonegro', "Cassano all'Ionio", 'Catanzaro Squillace', 'Cosenza Bisignano',
    # 21
    'Crotone Santa Severina', 'Lamezia Terme', 'Locri Gerace', 'Lungro',
    # 25
    'Mileto Nicotera Tropea', 'Oppido Mamertina Palmi', 'Reggio Calabria Bova', 'Rossano Cariati',
    # 29
    'S.Marco Argentano Scalea', 'Acerra', 'Alife Caiazzo', 'Amalfi Cava Dei Tirreni',
    # 33
    'Ariano Irpino Lacedonia', 'Avellino', 'Aversa', 'Benevento',
    # 37
    'Capua', 'Caserta', 'C.Sannita Telese S.A.Dei Goti', 'Ischia',
    # 41
    'Montevergine', 'Napoli', 'Nocera Inferiore Sarno', 'Nola',
    # 45
    'Pompei', 'Pozzuoli', 'Salerno Campagna Acerno', 'S.A.LombardiConzaNuscoBisaccia',
    # 49
    'SS. Trinità Di Cava Dè Tirreni', 'Sessa Aurunca', 'Sorrento Castell. Di Stabia', 'Teano Calvi',
    # 53
    'Teggiano Policastro', 'Vallo Della Lucania', 'Bologna', 'Carpi',
    # 57
    'Cesena Sarsina', 'Faenza Modigliana', 'Ferrara Comacchio', 'Fidenza',
    # 61
    "Forli' Bertinoro", 'Imola', 'Modena Nonantola', 'Parma',
    # 65
    'Piacenza Bobbio', 'Ravenna Cervia', 'Reggio Emilia Guastalla', 'Rimini',
    # 69
    'S.Marino Montefeltro', 'Albano', 'Anagni Alatri', 'Civita Castellana',
    # 73
    'Civitavecchia Tarquinia', 'Frascati', 'Frosinone Veroli Ferentino', 'Gaeta',
    # 77
    'Latina Terracina Sezze Priverno', 'Montecassino', 'Ostia', 'Palestrina',
    # 81
    'Porto Santa Rufina', 'Rieti', 'Roma', 'Sabina Poggio Mirteto',
    # 85
    'S.Paolo Fuori Le Mura', 'S.Maria Grottaferrata', 'Sora Aquino Pontecorvo', 'Subiaco',
    # 89
    'Tivoli', 'Velletri Segni', 'Viterbo', 'Albenga Imperia',
    # 93
    'Chiavari', 'Genova', 'La Spezia Sarzana Brugnato', 'Savona Noli',
    # 97
    'Tortona', 'Ventimiglia San Remo', 'Bergamo', 'Brescia',
    # 101
    'Como', 'Crema', 'Cremona', 'Lodi',
    # 105
    'Mantova', 'Milano', 'Pavia', 'Vigevano',
    # 109
    'Ancona Osimo', 'Ascoli Piceno', 'Camerino S.Severino Marche', 'Fabriano Matelica',
    # 113
    'Fano Fossombrone Cagli Pergola', 'Fermo', 'Jesi', 'Loreto',
    # 117
    'Macer.Tolent.Recan. Cing. Treia', 'Pesaro', 'S.B.d.Tronto Ripatransone Mont.', 'Senigallia',
    # 121
    'Urbino Urbania S.A. in Vado', 'Acqui', 'Alba', 'Alessandria',
    # 125
    'Aosta', 'Asti', 'Biella', 'Casale Monferrato',
    # 129
    'Cuneo', 'Fossano', 'Ivrea', "Mondovi'",
    # 133
    'Novara', 'Pinerolo', 'Saluzzo', 'Susa',
    # 137
    'Torino', 'Vercelli', 'Altamura Gravina Acquaviva d.F.', 'Andria',
    # 141
    'Bari Bitonto', 'Brindisi Ostuni', 'Castellaneta', 'Cerignola Ascoli Satriano',
    # 145
    'Conversano Monopoli', 'Foggia Bovino', 'Lecce', 'Lucera Troia',
    # 149
    'Manfredonia Vieste', 'Molfetta Ruvo Giovinaz.Terlizzi', "Nardo' Gallipoli", 'Oria',
    # 153
    'Otranto', 'San Severo', 'Taranto', 'Trani Barletta Bisceglie',
    # 157
    'Ugento S.Maria di Leuca', 'Ales Terralba', 'Alghero Bosa', 'Cagliari',
    # 161
    'Iglesias', 'Lanusei', 'Nuoro', 'Oristano',
    # 165
    'Ozieri', 'Sassari', 'Tempio Ampurias', 'Acireale',
    # 169
    'Agrigento', 'Caltagirone', 'Caltanissetta', 'Catania',
    # 173
    'Cefalù', 'Mazara Del Vallo', 'Messina Lipari S.L.del Mela', 'Monreale',
    # 177
    'Nicosia', 'Noto', 'Palermo', 'Patti',
    # 181
    'Piana Degli Albanesi', 'Piazza Armerina', 'Ragusa', 'Siracusa',
    # 185
    'Trapani', 'Arezzo Cortona Sansepolcro', 'Fiesole', 'Firenze',
    # 189
    'Grosseto', 'Livorno', 'Lucca', 'Massa Carrara Pontremoli',
    # 193
    'Massa Marittima Piombino', 'Monte Oliveto Maggiore', 'Montepulciano Chiusi Pienza', 'Pescia',
    # 197
    'Pisa', 'Pistoia', 'Pitigliano Sovana Orbetello', 'Prato',
    # 201
    'San Miniato', "Siena C. Val D'Elsa Montalcino", 'Volterra', 'Adria Rovigo',
    # 205
    'Belluno Feltre', 'Bolzano Bressanone', 'Chioggia', 'Concordia Pordenone',
    # 209
    'Gorizia', 'Padova', 'Trento', 'Treviso',
    # 213
    'Trieste', 'Udine', 'Venezia', 'Verona',
    # 217
    'Vicenza', 'Vittorio Veneto', 'Assisi Nocera Umbra Gualdo Tad.', "Citta' Di Castello",
    # 221
    'Foligno', 'Gubbio', 'Orvieto Todi', 'Perugia Città Delle Pieve',
    # 225
    'Spoleto Norcia', 'Terni Narni Amelia',
]

# School levels: key, row label, short label, years of course, classes per year of a state
# school in a diocese of size 1, share of private (paritarie) classes, pupils per class,
# classes per institute, share of full-time classes, teachers per class, share of women.
LEVELS = [
    ("inf", "Scuola dell'infanzia", "Infanzia", 3, 3.0, 0.70, 22, 3.5, 0.85, 2.0, 0.97),
    ("pri", "Scuola primaria", "Primaria", 5, 5.0, 0.10, 19, 10.0, 0.30, 1.7, 0.95),
    ("se1", "Secondaria I grado", "Sec.I gr.", 3, 5.0, 0.06, 21, 9.0, 0.15, 2.0, 0.76),
    ("se2", "Secondaria II grado", "Sec.II gr.", 5, 4.0, 0.12, 22, 16.0, 0.03, 2.2, 0.63),
]
GESTIONI = ("statali", "paritarie")
FOREIGN_SHARE = {1: 0.09, 2: 0.07, 3: 0.02}

# Per level and management, a scope's figures: institutes, classes per year, full-time
# classes, foreign pupils per year, foreign boys, pupils (boys, girls), teachers on permanent
# (ti) and fixed-term (td) contracts by sex, non-teaching staff.
FIELDS = ("ist", "cls", "tp", "stra", "stra_m", "alu_m", "alu_f", "ti_m", "ti_f", "td_m",
          "td_f", "nd")

WIDE = (21, 10, 10, 10, 10, 11)
NARROW = (21, 6, 6, 6, 6, 6, 6, 6, 6)
HEADING_WIDTH = 79


def zero_cell():
    """Returns a cell with every figure 0."""
    return {f: [0] * 5 if f in ("cls", "stra") else 0 for f in FIELDS}


def add_cells(a, b):
    """Returns the figure-by-figure sum of two cells."""
    return {f: [x + y for x, y in zip(a[f], b[f])] if isinstance(a[f], list) else a[f] + b[f]
            for f in FIELDS}


def add_scopes(scopes):
    """Returns the sum of several scopes' figures, keyed by (level, management)."""
    total = {(lv[0], g): zero_cell() for lv in LEVELS for g in GESTIONI}
    for s in scopes:
        for k in total:
            total[k] = add_cells(total[k], s[k])
    return total


def make_diocese(code, area):
    """Invents the figures of one diocese, the same on every run."""
    rng = random.Random(2006000 + code)
    size = BIG.get(code, rng.uniform(0.4, 1.6))
    scope = {}
    for key, _, _, years, base, private, ppc, cpi, full, tpc, women in LEVELS:
        for g in GESTIONI:
            c = zero_cell()
            factor = 1.0 if g == "statali" else private * rng.uniform(0.6, 1.4)
            c["cls"] = [round(base * size * factor * rng.uniform(0.85, 1.15)) if y < years
                        else 0 for y in range(5)]
            classes = sum(c["cls"])
            if classes:
                c["ist"] = max(1, round(classes / cpi * rng.uniform(0.8, 1.2)))
                c["tp"] = min(classes, round(classes * full * rng.uniform(0.7, 1.3)))
                pupils = [round(n * ppc * rng.uniform(0.85, 1.1)) for n in c["cls"]]
                c["alu_m"] = round(sum(pupils) * rng.uniform(0.48, 0.53))
                c["alu_f"] = sum(pupils) - c["alu_m"]
                share = FOREIGN_SHARE[area] * rng.uniform(0.6, 1.4)
                if g == "paritarie":
                    share *= 0.6
                c["stra"] = [round(p * share) for p in pupils]
                c["stra_m"] = round(sum(c["stra"]) * rng.uniform(0.48, 0.54))
                teachers = round(classes * tpc * rng.uniform(0.9, 1.1))
                f = min(teachers, round(teachers * women * rng.uniform(0.97, 1.02)))
                m = teachers - f
                fixed = (0.15 if g == "statali" else 0.35) * rng.uniform(0.7, 1.3)
                c["td_m"], c["td_f"] = round(m * fixed), round(f * fixed)
                c["ti_m"], c["ti_f"] = m - c["td_m"], f - c["td_f"]
                staff = rng.uniform(2, 5) if g == "statali" else rng.uniform(1, 3)
                c["nd"] = round(c["ist"] * staff)
            scope[key, g] = c
    return scope


def junctions(widths):
    """Returns the 1-based columns of the vertical rules of a row with these cell widths."""
    cols = [1]
    for w in widths:
        cols.append(cols[-1] + w + 1)
    return cols


def rule(widths, left, mid, right, fill="─"):
    """Returns a horizontal rule with the given corner and junction characters."""
    return left + mid.join(fill * w for w in widths) + right


def transition():
    """Returns the rule that closes the wide columns above and opens the narrow ones below."""
    chars = ["─"] * 79
    for c in junctions(WIDE):
        chars[c - 1] = "┴"
    for c in junctions(NARROW):
        chars[c - 1] = "┼" if chars[c - 1] == "┴" else "┬"
    chars[0], chars[-1] = "├", "┤"
    return "".join(chars)


def cell_text(value, width):
    """Returns one cell: a number right-aligned, None as a dash, a text centred."""
    pad = 2 if width >= 10 else 1
    if value is None:
        return "-".rjust(width - pad) + " " * pad
    if isinstance(value, int):
        text = str(value)
        assert len(text) <= width - pad, (value, width)
        return text.rjust(width - pad) + " " * pad
    assert len(value) <= width, value
    return value.center(width)


def row(widths, label, values):
    """Returns a table row: the label left-aligned, then the value cells, between rules."""
    assert len(label) <= widths[0] - 1, label
    cells = [(" " + label).ljust(widths[0])]
    cells += [cell_text(v, w) for v, w in zip(values, widths[1:])]
    return "│" + "│".join(cells) + "│"


def years(values, count):
    """Returns the first count values of a list of five, dashes for the missing years."""
    return [v if y < count else None for y, v in enumerate(values)]


def wide_values(c, count=None):
    """Returns the first page's figures of a cell."""
    return [c["ist"], sum(c["cls"]), c["alu_m"], c["alu_f"], c["alu_m"] + c["alu_f"]]


def foreign_values(c, count):
    """Returns the foreign pupils' figures of a cell."""
    total = sum(c["stra"])
    return years(c["stra"], count) + [total, c["stra_m"], total - c["stra_m"]]


def class_values(c, count):
    """Returns the classes' figures of a cell."""
    total = sum(c["cls"])
    return years(c["cls"], count) + [total, total - c["tp"], c["tp"]]


def staff_values(c, count=None):
    """Returns the teachers' and staff figures of a cell."""
    m, f = c["ti_m"] + c["td_m"], c["ti_f"] + c["td_f"]
    return [c["ti_m"], c["ti_f"], c["td_m"], c["td_f"], m, f, m + f, c["nd"]]


def level_total(data, key):
    """Returns the sum of the two managements of one level."""
    return add_cells(data[key, "statali"], data[key, "paritarie"])


def gestione_total(data, g):
    """Returns the sum of all levels of one management."""
    total = zero_cell()
    for lv in LEVELS:
        total = add_cells(total, data[lv[0], g])
    return total


def level_blocks(widths, data, values, separated):
    """Returns per level a total row and its two management rows, optionally with rules."""
    lines = []
    for i, lv in enumerate(LEVELS):
        if i and separated:
            lines.append(rule(widths, "├", "┼", "┤"))
        lines.append(row(widths, lv[1], values(level_total(data, lv[0]), lv[3])))
        for g in GESTIONI:
            lines.append(row(widths, "  " + g, values(data[lv[0], g], lv[3])))
    return lines


def grand_total(data):
    """Returns the sum of every level and management."""
    return add_cells(gestione_total(data, "statali"), gestione_total(data, "paritarie"))


def heading(scope):
    """Returns the table's title line, centred over the 79 columns."""
    text = "ANNUARIO 2006 - a.s. 2005/06 - " + scope
    text = " " * ((HEADING_WIDTH - len(text)) // 2) + text
    assert 41 <= len(text) <= 79, text
    return text


def full_table(scope, data, layout):
    """Returns the lines of a four-page table of layout 0 (83 lines) or 1 (84 lines)."""
    W, N = WIDE, NARROW
    total = grand_total(data)
    lines = [heading(scope), rule(W, "┌", "┬", "┐")]
    lines += [row(W, "Grado scolastico", ["Istituti", "Classi", "Alunni", "Alunni", "Alunni"]),
              row(W, "e gestione", ["", "", "maschi", "femmine", "totale"]),
              row(W, "", ["(1)", "(2)", "(3)", "(4)", "(3)+(4)"]),
              rule(W, "├", "┼", "┤")]
    lines += level_blocks(W, data, wide_values, True)
    lines += [rule(W, "╞", "╪", "╡", "═"), row(W, "TOTALE GENERALE", wide_values(total))]
    assert len(lines) == 23
    lines.append(transition())
    # Lines 25-46: foreign pupils, ending in the table's own bottom rule.
    lines += [row(N, "ALUNNI STRANIERI", ["1°", "2°", "3°", "4°", "5°", "Totale", "Maschi",
                                          "Femm."]),
              row(N, "per anno di corso", ["anno"] * 5 + ["", "", ""]),
              row(N, "", ["(%d)" % i for i in range(1, 9)]),
              rule(N, "├", "┼", "┤")]
    lines += level_blocks(N, data, foreign_values, True)
    lines += [rule(N, "╞", "╪", "╡", "═"), row(N, "TOTALE", foreign_values(total, 5)),
              rule(N, "└", "┴", "┘")]
    assert len(lines) == 46
    # Lines 47-62 (layout 0) or 47-61 (layout 1): classes.
    lines += [rule(N, "┌", "┬", "┐"),
              row(N, "CLASSI per anno", ["1°", "2°", "3°", "4°", "5°", "Totale", "Norm.",
                                         "Pieno"])]
    if layout == 0:
        lines.append(row(N, "di corso", ["(%d)" % i for i in range(1, 9)]))
    lines.append(rule(N, "├", "┼", "┤"))
    for lv in LEVELS:
        for g in GESTIONI:
            label = lv[2] + (" statale" if g == "statali" else " paritaria")
            lines.append(row(N, label, class_values(data[lv[0], g], lv[3])))
    lines += [rule(N, "├", "┼", "┤"), row(N, "TOTALE", class_values(total, 5))]
    for g in GESTIONI:
        lines.append(row(N, "  " + g, class_values(gestione_total(data, g), 5)))
    # Lines 62-63 are never on the screen: rules that join the printed parts.
    if layout == 0:
        assert len(lines) == 62
        lines.append(rule(N, "├", "┼", "┤"))
    else:
        assert len(lines) == 61
        lines += [rule(N, "└", "┴", "┘"), rule(N, "┌", "┬", "┐")]
    # Lines 64-83 (layout 0) or 64-84 (layout 1): teachers and staff.
    lines += [row(N, "DOCENTI e personale", ["T.ind.", "T.ind.", "T.det.", "T.det.",
                                             "Totale", "Totale", "Totale", "Pers."]),
              row(N, "per grado e gestione", ["M", "F", "M", "F", "M", "F", "M+F", "n.doc."])]
    if layout == 1:
        lines.append(row(N, "", ["(1)", "(2)", "(3)", "(4)", "(1+3)", "(2+4)", "(5+6)",
                                 "(8)"]))
    lines.append(rule(N, "├", "┼", "┤"))
    lines += level_blocks(N, data, staff_values, False)
    lines += [rule(N, "├", "┼", "┤"), row(N, "TOTALE", staff_values(total))]
    for g in GESTIONI:
        lines.append(row(N, "  " + g, staff_values(gestione_total(data, g))))
    lines.append(rule(N, "└", "┴", "┘"))
    assert len(lines) == (83 if layout == 0 else 84)
    return lines


def short_table(scope, data):
    """Returns the 14 lines of a one-page diocese table (layout 2)."""
    W = WIDE
    lines = [heading(scope), rule(W, "┌", "┬", "┐"),
             row(W, "Grado scolastico", ["Istituti", "Classi", "Alunni M", "Alunni F",
                                         "Alunni M+F"]),
             rule(W, "├", "┼", "┤")]
    for lv in LEVELS:
        lines.append(row(W, lv[1], wide_values(level_total(data, lv[0]))))
    lines.append(rule(W, "├", "┼", "┤"))
    for g in GESTIONI:
        lines.append(row(W, "Scuole " + g, wide_values(gestione_total(data, g))))
    lines += [rule(W, "╞", "╪", "╡", "═"), row(W, "TOTALE", wide_values(grand_total(data))),
              rule(W, "└", "┴", "┘")]
    assert len(lines) == 14
    return lines


COMMON_NOTES = [
    "Anno scolastico 2005/06 - situazione all'inizio delle lezioni.",
    "Fonte: dati inventati a scopo dimostrativo.",
    "Tutte le cifre sono inventate e non descrivono scuole reali.",
]
FULL_NOTES = [
    "Istituti - classi e alunni sono contati per grado scolastico e gestione.",
    "Gestione: statali = scuole dello Stato; paritarie = scuole paritarie.",
    "Alunni stranieri = con cittadinanza non italiana; (6) = (1)+...+(5) = (7)+(8).",
    "Classi: Norm. = a tempo normale; Pieno = a tempo pieno o prolungato.",
    "Docenti: T.ind. = a tempo indeterminato; T.det. = a tempo determinato.",
    "Pers. n.doc. = personale non docente delle scuole.",
    "Scuola dell'infanzia: gli anni 1°-3° sono le sezioni dei bambini di 3/4/5 anni.",
]


def text_lines(scope, layout, last_note):
    """Returns the lines of a table text file."""
    lines = ["ANNUARIO 2006 - " + scope + " - note alla tavola"] + COMMON_NOTES
    if layout == 2:
        lines += ["Per questa diocesi si pubblica la sola tavola riassuntiva.",
                  "Gestione: statali = scuole dello Stato; paritarie = scuole paritarie.",
                  "TOTALE = somma dei gradi scolastici = scuole statali + scuole paritarie."]
    else:
        lines += FULL_NOTES + [last_note]
    return lines


def encode(lines):
    """Returns the bytes of a text file: code page 437, every line ended by CR LF."""
    return "".join(line + "\r\n" for line in lines).encode("cp437")


NAME_PATTERN = r"^(ANAG06|NT?06[1-4]|RT?06\d{1,2}|DT?06\d{1,3})$"


def build():
    """Returns every file of the yearbook as a mapping from name to bytes."""
    files = {}
    region_of = {}
    for number, _, first, last, _ in REGIONS:
        for code in range(first, last + 1):
            region_of[code] = number
    area_of = {r[0]: r[4] for r in REGIONS}
    register, dioceses = [], {}
    for code in range(1, 227):
        status = 0 if code in NO_DATA else 2 if code in SHORT else 1
        region = region_of[code]
        institutes = 0
        if status:
            data = make_diocese(code, area_of[region])
            dioceses[code] = data
            institutes = grand_total(data)["ist"]
            scope = "Diocesi di " + DIOCESE_NAMES[code - 1]
            if status == 2:
                files["D06%d" % code] = encode(short_table(scope, data))
            else:
                files["D06%d" % code] = encode(full_table(scope, data, 1))
            note = "Ogni totale è la somma delle righe o delle colonne che lo compongono."
            if code == 83:
                note = "I dati comprendono Ostia - S.Paolo Fuori Le Mura e S.Maria Grottaferrata."
            files["DT06%d" % code] = encode(text_lines(scope, status, note))
        register.append("%d,%d,%d" % (region, institutes, status))
    files["ANAG06"] = encode(register)
    regions = {}
    for number, name, first, last, _ in REGIONS:
        data = add_scopes(dioceses[c] for c in range(first, last + 1) if c in dioceses)
        regions[number] = data
        scope = "Regione pastorale " + name
        files["R06%d" % number] = encode(full_table(scope, data, 0))
        note = "Somma delle diocesi della regione che hanno trasmesso i dati."
        files["RT06%d" % number] = encode(text_lines(scope, 0, note))
    areas = []
    for area, name in AREAS.items():
        data = add_scopes(regions[r[0]] for r in REGIONS if r[4] == area)
        areas.append(data)
        scope = "Circoscrizione " + name
        files["N06%d" % (area + 1)] = encode(full_table(scope, data, 1))
        note = "Somma delle regioni pastorali della circoscrizione."
        files["NT06%d" % (area + 1)] = encode(text_lines(scope, 1, note))
    scope = "Dati NAZIONALI"
    files["N061"] = encode(full_table(scope, add_scopes(areas), 0))
    files["NT061"] = encode(text_lines(scope, 0, "Somma delle circoscrizioni NORD - CENTRO e SUD."))
    return files


def layout_of(name, statuses):
    """Returns the layout a table data file is shown in, or None for other files."""
    if name == "N061" or name.startswith("R06"):
        return 0
    if name.startswith("N06"):
        return 1
    if name.startswith("D06"):
        return 2 if statuses[int(name[3:]) - 1] == 2 else 1
    return None


def check(files):
    """Verifies bytes, line ends, line lengths and counts and the rule columns; returns faults."""
    faults = []
    vertical = set("│┌┐└┘├┤┬┴┼╞╡╪")
    wide, narrow = set(junctions(WIDE)), set(junctions(NARROW))
    register = files["ANAG06"].decode("cp437").split("\r\n")[:-1]
    statuses = []
    if len(register) != 226:
        faults.append("ANAG06: %d records" % len(register))
    for i, rec in enumerate(register, 1):
        fields = rec.split(",")
        if len(fields) != 3 or not all(f.isdigit() for f in fields):
            faults.append("ANAG06 line %d: %r" % (i, rec))
        statuses.append(int(fields[2]))
    expected = {"ANAG06"} | {"N06%d" % i for i in range(1, 5)} | {"NT06%d" % i for i in range(1, 5)}
    expected |= {"R06%d" % i for i in range(1, 17)} | {"RT06%d" % i for i in range(1, 17)}
    expected |= {p % c for c in range(1, 227) if statuses[c - 1] for p in ("D06%d", "DT06%d")}
    if set(files) != expected:
        faults.append("files missing %s, extra %s" % (sorted(expected - set(files)),
                                                      sorted(set(files) - expected)))
    for name, raw in sorted(files.items()):
        if not re.match(NAME_PATTERN, name):
            faults.append("%s: unexpected name" % name)
        if any(b < 0x20 and b not in (0x0D, 0x0A) or b == 0x7F for b in raw):
            faults.append("%s: control byte" % name)
        if not raw.endswith(b"\r\n") or raw.count(b"\r") != raw.count(b"\n") or \
                raw.count(b"\r\n") != raw.count(b"\r"):
            faults.append("%s: line ends are not all CR LF" % name)
        lines = raw.decode("cp437").split("\r\n")[:-1]
        if any(len(line) > 79 for line in lines):
            faults.append("%s: line longer than 79" % name)
        layout = layout_of(name, statuses)
        if layout is None:
            if name != "ANAG06":
                if len(lines) > 12 or any("," in l or l[:1] in (" ", '"') for l in lines):
                    faults.append("%s: text lines do not show as printed" % name)
                if not any("inventat" in l for l in lines):
                    faults.append("%s: does not say the figures are invented" % name)
            continue
        count = (83, 84, 14)[layout]
        if len(lines) != count:
            faults.append("%s: %d lines, layout %d needs %d" % (name, len(lines), layout, count))
        if any(not 41 <= len(line) <= 79 for line in lines):
            faults.append("%s: line length outside 41-79" % name)
        if set(lines[0]) & vertical:
            faults.append("%s: rules in the heading" % name)
        for n, line in enumerate(lines[1:], 2):
            cols = {i + 1 for i, ch in enumerate(line) if ch in vertical}
            want = wide if n <= 23 or layout == 2 else wide | narrow if n == 24 else narrow
            if cols != want or len(line) != 79:
                faults.append("%s line %d: rules at %s" % (name, n, sorted(cols)))
    return faults


def main():
    """Writes the yearbook into data/, or with --check verifies the files there."""
    if "--check" in sys.argv[1:]:
        files = {}
        for name in os.listdir(DATA_DIR):
            with open(os.path.join(DATA_DIR, name), "rb") as f:
                files[name] = f.read()
        faults = check(files)
        for fault in faults:
            print(fault)
        print("%d files, %d faults" % (len(files), len(faults)))
        return 1 if faults else 0
    files = build()
    faults = check(files)
    assert not faults, faults
    os.makedirs(DATA_DIR, exist_ok=True)
    for name in os.listdir(DATA_DIR):
        if re.match(NAME_PATTERN, name):
            os.remove(os.path.join(DATA_DIR, name))
    for name, raw in files.items():
        with open(os.path.join(DATA_DIR, name), "wb") as f:
            f.write(raw)
    print("wrote %d files into %s" % (len(files), os.path.normpath(DATA_DIR)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
