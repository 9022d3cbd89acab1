#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are the documented examples of each function (cache lines, number
texts, line-break mixes, worked POI lines), each in the input layout that its
target's header comment describes. Run it again after changing a layout;
findings kept as regression inputs live next to the seeds as
fuzz/corpus/<target>/regression-*, which this script leaves alone.
"""

import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def clear_seeds(target):
    folder = os.path.join(CORPUS, target)
    if os.path.isdir(folder):
        for f in os.listdir(folder):
            if f.startswith("seed-"):
                os.remove(os.path.join(folder, f))


MILL = 'x,"Mill, old",x,x,x,47.5,8.25,Traditional,Small,W1'

SPLIT_LINES = {
    "plain": "a,b,c", "empty-middle": "a,,b", "leading-comma": ",a", "trailing-comma": "a,",
    "trailing-commas": "a,b,,", "comma": ",", "empty": "", "blanks": "   ",
    "blanks-around": " a , b ", "blank-separates": "a b", "blanks-commas": "a ,, b",
    "tab": "a\tb", "quoted-comma": '"a,b",c', "doubled-quote": '"a""b"', "empty-quoted": 'a,"",b',
    "quoted-blanks": 'a,  "b c"  ,d', "after-quote": '"ab"cd,e', "blank-after-quote": '"a" b',
    "inner-quote": 'ab"cd', "cache": MILL, "cache-blank": "x,Mill old,x,x,x,47.5,8.25,Traditional,Small,W1",
    "unclosed": 'x,"abc,def', "lone-quote": '"', "quoted-spaces": '" 47.5 "', "quoted-tab": '"\t47.5\t"',
    "nul": "a,b\0,c", "high-bytes": "\xe4\xfc,\x80\xff", "controls": "\x01a\x1fb\x20c",
}

DECIMALS_ACCEPTED = [".", "-.", "+.5", "5.", "1E", "1E-", "1e+3", "2.5E-1", "  12  ", "1E4999",
                     "1E-4999", "1E400", "47.1", "13.37", "8.1", "179.9999995", "-0.0000004",
                     "-0.0000006", "10.5490195", "12.475555", "151.2093", "-33.8688", "0.05",
                     "1.7976931348623157E308", "1.7976931348623159E308", "4.9406564584124654E-324",
                     "18446744073709551615", "18446744073709551616", "1E0000000000005", "1.5E20",
                     "0E4999", "-0E-6000"]
DECIMALS_REJECTED = ["", "   ", "-", "E5", "1,5", "1 000", "- 5", "1.2.3", "0x10", "5 E3", "\t5",
                     "1E50000", "1E-5000", " 4,5 ", "1e5x", "+-1"]

INTEGERS = [" 40", "+7", "007", "$1F", "x1F", "0x1f", "$FFFFFFFF", "2147483647", "-2147483648",
            "40 ", "2147483648", "-$10", "$", "", "-2147483649", "0X7fffffff", "$100000000"]

FIXED_TEXTS = [("8.25", 6), ("47.5", 5), ("151.2093", 6), ("-33.8688", 5), ("0.05", 6),
               ("179.9999995", 6), ("-0.0000004", 6), ("-0.0000006", 6), ("-0", 6),
               ("10.5490195", 6), ("12.475555", 5), ("1.5E20", 6), ("1E18", 6), ("0.1", 18),
               ("2.5", 0), ("4.9406564584124654E-324", 6), ("1.7976931348623157E308", 5)]


def fixed_seed(value, d, comma=False):
    return bytes([d | (0x80 if comma else 0), 0]) + struct.pack("<d", value)


def dyadic_seed(n, j, d):
    return bytes([d, 1]) + struct.pack("<q", n)[:5] + bytes([j])


def pane_ops(*ops, capacity=0):
    out = bytearray([capacity])
    for op in ops:
        kind = op[0]
        if kind == "set":
            out += bytes([0, len(op[1])]) + op[1].encode("latin-1")
        elif kind == "take":
            out += bytes([1, len(op[1])]) + op[1].encode("latin-1")
        elif kind == "append":
            out += bytes([2, len(op[1])]) + op[1].encode("latin-1")
        elif kind == "long":
            out += bytes([3, op[1], len(op[2])]) + op[2].encode("latin-1")
        elif kind == "own-lf":
            out += bytes([4])
        elif kind == "own-cr":
            out += bytes([5])
    return bytes(out)


BOUND_TYPICAL = ["-180.0", "180.0", "-90", "90", "0", "8.25", "8.1", "47.1", "47.5", "1E400",
                 "-1E400", "", "x", " 1 2", ".", "-.", "1E-4999", "1,5", "13.37", "1E18", "-1E19"]
LENGTH_TYPICAL = ["40", "4", "0", "-3", "$3", "", "40 ", "2147483647", "-2147483648", "x1F", " 7"]


def setting(text, typical):
    if text in typical:
        return bytes([0x80 | typical.index(text)])
    assert len(text) < 32
    return bytes([len(text)]) + text.encode("latin-1")


def convert_seed(lines, types=0x3F, parts=0x0F, comma=False, lon_min="-180.0", lon_max="180.0",
                 lat_min="-180.0", lat_max="180.0", length="40"):
    head = bytes([types | (0x40 if comma else 0), parts])
    head += setting(lon_min, BOUND_TYPICAL) + setting(lon_max, BOUND_TYPICAL)
    head += setting(lat_min, BOUND_TYPICAL) + setting(lat_max, BOUND_TYPICAL)
    head += setting(length, LENGTH_TYPICAL)
    return head + "\r\n".join(lines).encode("latin-1")


GPX_STATUS = ('<gpx version="1.1"><wpt lat="47.5" lon="8.25"><name>GC1</name><sym>geocache FOUND</sym>'
              '<extensions><groundspeak:cache available="TRUE" archived="False"><groundspeak:name>A</groundspeak:name>'
              '<groundspeak:difficulty>1.5</groundspeak:difficulty><groundspeak:terrain>2</groundspeak:terrain>'
              '</groundspeak:cache></extensions></wpt>\n'
              '<wpt lat="1" lon="2"><name>GC2</name><cache available="false" archived="tRUE"/></wpt>\n'
              '<wpt lat="1" lon="2"><name>PK1ABCD</name><desc>Parking</desc><sym>Parking Area</sym>'
              '<type>Waypoint|Parking Area</type></wpt>\n'
              '<wpt lat="1" lon="2"><name>S1</name><sym>Flag</sym><extensions><gsak:wptExtension>'
              '<gsak:Parent>GC9</gsak:Parent><gsak:UserFound>2024</gsak:UserFound></gsak:wptExtension></extensions>'
              '</wpt></gpx>\n')

GPX_SMALL = {
    "cdata-references": '<gpx><wpt lat="1" lon=\'2\'><name>GC1</name><cache available="True">'
                        '<name>&#228;&#x4E00;<![CDATA[<&>]]> &quot;a&apos;</name></cache></wpt></gpx>',
    "prefixes-comments": '<?xml version="1.0" encoding="UTF-8"?>\n<!-- c --><g:gpx xmlns:g="u"><?pi x?>'
                         '<g:wpt lon="2" lat="1"><g:name>GC2</g:name><gs:cache><gs:type>T</gs:type>'
                         '</gs:cache></g:wpt></g:gpx>\n<!-- end -->',
    "windows-1252": '<?xml version="1.0" encoding="windows-1252"?><gpx><wpt lat="1" lon="2"><name>\x80</name>'
                    '<cache/></wpt></gpx>',
    "entity-bomb": '<?xml version="1.0"?>\n<!DOCTYPE g [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;">]>\n'
                   '<gpx><wpt lat="1" lon="2"><name>&b;</name><cache/></wpt></gpx>',
    "truncated": '<gpx>\r\n<wpt lat="1"\r\n lon=',
    "mismatch": '<gpx><wpt></name></gpx>',
    "controls": '<gpx>\r<wpt lat="1\x01" lon="2"><name>a\x00b\x1f</name><desc>\x0b</desc></wpt>\n</gpx>',
    "status-waypoints": GPX_STATUS,
    "utf16le-bom": b"\xff\xfe" + GPX_STATUS.encode("utf-16-le"),
    "utf16be-declared": ('<?xml version="1.0" encoding="UTF-16"?>' + GPX_STATUS).encode("utf-16-be"),
    "other-root": '<kml><wpt lat="1" lon="2"/></kml>',
}


def gpx_file_seed(text, piece=7):
    data = text if isinstance(text, bytes) else text.encode("latin-1")
    return bytes([0, piece]) + data


# The texts of a built waypoint, in the target's order.
GPX_TEXTS = ["code", "name", "owner", "placed_by", "time", "type", "container", "lat", "lon",
             "difficulty", "terrain", "desc", "sym", "wpt_type", "user_found", "parent"]


def gpx_point(a, b, **texts):
    out = bytes([a, b])
    for name in GPX_TEXTS:
        data = texts.get(name, "").encode("latin-1")
        out += bytes([len(data)]) + data
    return out


def gpx_built_seed(seed, options, points):
    return bytes([1, seed & 0xFF, seed >> 8, options]) + b"".join(points)


# Flags A: bit 0 a cache, bits 1-3 available, 4-6 archived (1 "true", 2 "false",
# 5 "True"), bit 7 sym "Geocache Found". Flags B: bit 0 owner, bit 1 GSAK, bits
# 2-5 long text + 1, bits 6-7 wpt type form (2 "Waypoint|Parking Area").
GPX_MILL = gpx_point(1 | 5 << 1, 1, code="GC1ABCD", name='Mill, "old" <&>', owner="Fox", placed_by="Fox2",
                     time="2004-05-06T07:00:00Z", type="Traditional Cache", container="Small", lat="47.5",
                     lon="-8.25", difficulty="1.5", terrain="2", sym="Geocache")
GPX_PARKING = gpx_point(0, 2 << 6, code="PK1ABCD", lat="47.5", lon="-8.25", desc="Parking", sym="Parking Area")
GPX_ARCHIVED = gpx_point(1 | 2 << 1 | 1 << 4 | 0x80, 0, code="GC2", name="\xe4\x80\r\nx\ty", placed_by="Team]]>",
                         time="2010", type="Multi-cache", container="Regular", lat=" 1.0 ", lon="2e0")
GPX_STAGE = gpx_point(0, 1 << 6, code="ST2", lat="1", lon="2", desc="", sym="Flag", wpt_type="Stage")
GPX_GSAK = gpx_point(1, 2, code="GC3", name="G", lat="1", lon="2", user_found="2024-01-01")
GPX_GSAK_CHILD = gpx_point(0, 2, code="XY3", lat="1", lon="2", parent="GC3", wpt_type="Reference Point")
GPX_CONTROLS = gpx_point(1, 0, code="GC\x01", name="a\x00b\x1f\x7f", lat="1\x02", lon="2")
GPX_LONG = gpx_point(1, 2 << 2, code="GC4", name='Mill, "old" <&>', lat="1", lon="2")


# FuzzConvertOptions: byte 0 the mode (0 free, 1 model), then the arguments.
OPTION_VALUES = ["-180.0", "180.0", "5.9", "10.5", "-0.0000004", "5,9", "nan", "1E400", "1E308",
                 "1.7976931348623159E308", "", " 1", "1 ", "-.", ".", "40", "-3", "$7FFFFFFF", "x1F",
                 "2147483648", "4294967296", "\xC3\xA4", "1\xC3\xA4", "\xE2\x82\xAC", "\xE4\xB8\x80", "\xFF",
                 "\xC3", "\xC2\x81", "-5", "--", "-j", "-", "Trad,Mult", "Other", "found,archived",
                 "waypoint,text", "ov2", "asc", "gpx", "4", "64", "65", "0", "007"]
OPTION_TYPES = ["Trad", "Mult", "Webc", "Even", "Virt", "Unkn", "Other", "trad", "Earth", ""]
OPTION_LEAVE_OUT = ["found", "disabled", "archived", "Found", "all", ""]
OPTION_COMMENT = ["waypoint", "type", "size", "text", "name", ""]
OPTION_JOBS = ["1", "4", "64", "65", "0", "", "x", "007", "0064", "-1", " 4", "4 ", "99999999999"]
OPTION_OUTPUTS = ["poi.asc", "-", "", "-x", "a b", "\xC3\xA4.ov2", "--output"]
OPTION_FORMATS = ["asc", "ov2", "gpx", "gpi", "OV2", "", "kml", "gpx "]
OPTION_FOLDERS = ["poi", "", "-", "a b", "\xC3\xA4"]
PROXIMITY_WORDS = ["Trad", "Mult", "Webc", "Even", "Virt", "Unkn", "Other", "Waypoint", "trad", ""]
PROXIMITY_METRES = ["0", "250", "32767", "32768", "", "x", "007", "99999999999", "1 "]
OPTION_INPUTS = ["-", "in.txt", "a,b", "\xC3\xA4.gpx", "", "pq.zip", "x=y"]
BOUND_OPTIONS = ["lon-min", "lon-max", "lat-min", "lat-max", "text-length"]
FLAG_OPTIONS = ["report", "waypoints", "help", "version", "force", "-h"]

# Form bytes: "--name=VALUE", "--name VALUE", the shortest unique abbreviation
# with "=", "-cVALUE", "-c VALUE".
EQUALS, SEPARATE, ABBREVIATED, ATTACHED, SHORT = 0x01, 0x21, 0x00, 0x31, 0x11


def free_options(*args):
    out = bytearray([0])
    for a in args:
        data = a.encode("latin-1")
        assert len(data) < 32
        out += bytes([7, len(data)]) + data
    return bytes(out)


def option_value(text):
    if text in OPTION_VALUES:
        return bytes([0x80 | OPTION_VALUES.index(text)])
    data = text.encode("latin-1")
    assert len(data) < 32
    return bytes([len(data)]) + data


def model_options(*tokens):
    return bytes([1]) + b"".join(tokens)


def bound_option(name, value, form=EQUALS):
    return bytes([0, BOUND_OPTIONS.index(name)]) + option_value(value) + bytes([form])


def list_option(which, words, form=EQUALS):
    table = {"types": OPTION_TYPES, "leave-out": OPTION_LEAVE_OUT, "comment": OPTION_COMMENT}[which]
    count = len(words) if len(words) < 4 else 3 | 4
    return (bytes([2, ["types", "leave-out", "comment"].index(which), count]) +
            bytes(table.index(w) for w in words) + bytes([form]))


def flag_option(name, form=EQUALS):
    return bytes([3, FLAG_OPTIONS.index(name)]) + (b"" if name == "-h" else bytes([form]))


def jobs_option(value, form=SHORT):
    return bytes([4, OPTION_JOBS.index(value), form])


def output_option(value, form=SHORT):
    return bytes([5, OPTION_OUTPUTS.index(value), form])


def format_option(value, form=EQUALS):
    return bytes([6, OPTION_FORMATS.index(value), form])


def split_option(folder, form=EQUALS):
    return bytes([10, OPTION_FOLDERS.index(folder), form])


# items: (word, metres or None for a word alone); comma: one after the last.
def proximity_option(items, comma=False, form=EQUALS):
    assert len(items) <= 4
    count = (len(items) if len(items) < 4 else 3 | 4) | (8 if comma else 0)
    out = bytes([11, count])
    for word, metres in items:
        out += bytes([PROXIMITY_WORDS.index(word), 0x80 if metres is None else PROXIMITY_METRES.index(metres)])
    return out + bytes([form])


def input_argument(name):
    return bytes([7, OPTION_INPUTS.index(name)])


END_OF_OPTIONS = bytes([9])


def after_end_input(name):
    return bytes([1, OPTION_INPUTS.index(name)])


def after_end_option(index, value):
    return bytes([0, index]) + option_value(value)


def convert_options_seeds():
    t = "FuzzConvertOptions"
    write(t, "free-readme", free_options(
        "--lon-min", "5.9", "--lon-max", "10.5", "--lat-min", "45.8", "--lat-max", "47.8", "--types",
        "Trad,Mult", "--report", "-o", "poi.asc", "GC-list.db"))
    write(t, "free-bundles", free_options("-hj4", "-o", "-j", "--", "-", "--lo", "--report=x", "-ox", "in"))
    write(t, "free-abbreviations", free_options("--out=a", "--lon-mi=1", "--w", "--te", "2", "--for=gpx", "x"))
    write(t, "free-missing-value", free_options("in", "--output"))
    write(t, "free-unknown", free_options("-x", "--nothing", "--version", "--help"))
    write(t, "model-readme", model_options(
        bound_option("lon-min", "5.9", SEPARATE), bound_option("lon-max", "10.5", SEPARATE),
        bound_option("lat-min", "45.8", SEPARATE), bound_option("lat-max", "47.8", SEPARATE),
        list_option("types", ["Trad", "Mult"], SEPARATE), flag_option("report"),
        output_option("poi.asc"), input_argument("in.txt")))
    write(t, "model-everything", model_options(
        input_argument("-"), bound_option("lon-min", "-0.0000004", ABBREVIATED),
        bound_option("text-length", "$7FFFFFFF"), list_option("types", ["Other", "Earth"][:1]),
        list_option("leave-out", ["found", "disabled", "archived"]), flag_option("waypoints", ABBREVIATED),
        list_option("comment", ["waypoint", "type", "size", "text"]), jobs_option("64", ATTACHED),
        format_option("ov2", SEPARATE), output_option("-", EQUALS), input_argument("pq.zip")))
    write(t, "model-values-like-options", model_options(
        bound_option("lon-min", "-5", SEPARATE), bound_option("lat-max", "--", SEPARATE),
        output_option("-x", SHORT), input_argument("x=y")))
    write(t, "model-tool-text", model_options(
        bound_option("lon-min", "\xC3\xA4"), bound_option("lat-min", "\xC2\x81"), input_argument("a,b")))
    write(t, "model-split", model_options(
        split_option("poi", SEPARATE), flag_option("force", ABBREVIATED), format_option("gpi"),
        proximity_option([("Trad", "250"), ("Waypoint", "32767")]), proximity_option([("Trad", "007")], comma=True),
        input_argument("pq.zip")))
    write(t, "model-proximity-gpx", model_options(
        format_option("gpx"), proximity_option([("Other", "0"), ("Mult", "32767"), ("Virt", "250"), ("Unkn", "0")]),
        proximity_option([], form=SEPARATE), input_argument("-")))
    write(t, "model-end-of-options", model_options(
        input_argument("in.txt"), END_OF_OPTIONS, after_end_option(1, "5.9"), after_end_input("-")))
    refusals = {
        "not-utf8": [bound_option("lat-min", "\xFF"), input_argument("in.txt")],
        "outside-1252": [bound_option("lon-max", "\xE4\xB8\x80"), input_argument("in.txt")],
        "comma-bound": [bound_option("lon-min", "5,9"), input_argument("in.txt")],
        "nan-bound": [input_argument("in.txt"), bound_option("lat-max", "nan")],
        "bound-too-large": [bound_option("lon-max", "1.7976931348623159E308"), input_argument("in.txt")],
        "length-too-large": [bound_option("text-length", "2147483648"), input_argument("in.txt")],
        "empty-output": [output_option("", SHORT), input_argument("in.txt")],
        "jobs-65": [jobs_option("65"), input_argument("in.txt")],
        "jobs-blank": [jobs_option(" 4", EQUALS), input_argument("in.txt")],
        "format": [format_option("kml"), input_argument("in.txt")],
        "type": [list_option("types", ["Trad", ""]), input_argument("in.txt")],
        "leave-out": [list_option("leave-out", ["all"]), input_argument("in.txt")],
        "comment": [list_option("comment", ["name"]), input_argument("in.txt")],
        "missing-input": [bound_option("lon-min", "5.9")],
        "help-then-refusal": [flag_option("help"), jobs_option("0")],
        "refusal-then-help": [jobs_option("x"), flag_option("-h")],
        "version": [flag_option("version"), bound_option("lon-min", "nan")],
        "split-with-output": [split_option("poi"), output_option("-", SHORT), input_argument("in.txt")],
        "force-alone": [flag_option("force"), input_argument("in.txt")],
        "proximity-asc": [proximity_option([("Trad", "250")]), input_argument("in.txt")],
        "proximity-ov2": [format_option("ov2"), proximity_option([("Trad", "250")]), input_argument("in.txt")],
        "proximity-word": [format_option("gpx"), proximity_option([("trad", "250")]), input_argument("in.txt")],
        "proximity-twice": [format_option("gpx"), proximity_option([("Even", "0"), ("Even", "250")]),
                            input_argument("in.txt")],
        "proximity-metres": [format_option("gpx"), proximity_option([("Webc", "32768")]), input_argument("in.txt")],
        "proximity-no-metres": [format_option("gpx"), proximity_option([("Webc", None)]), input_argument("in.txt")],
        "proximity-empty-item": [format_option("gpx"), proximity_option([("Trad", "0"), ("", None), ("Mult", "1 ")]),
                                 input_argument("in.txt")],
        "split-empty": [split_option(""), input_argument("in.txt")],
    }
    for name, tokens in refusals.items():
        write(t, "model-" + name, model_options(*tokens))


# FuzzCacheListSource: the piece sizes and the reader's asks, then the file.
def source_seed(data, pieces=(1,), ask=0):
    assert len(pieces) < 16 and ask < 16
    return bytes([len(pieces) | ask << 4]) + bytes(p - 1 for p in pieces) + data


def cache_list_source_seeds():
    t = "FuzzCacheListSource"
    data = os.path.join(HERE, "..", "tests", "data")

    def read(*parts):
        with open(os.path.join(data, *parts), "rb") as f:
            return f.read()

    write(t, "pocket-query", source_seed(read("pocket-query.gpx"), (7, 64, 200), 5))
    write(t, "pocket-query-list", source_seed(read("pocket-query.db"), (1, 3)))
    write(t, "weekend-zip", source_seed(read("weekend.zip"), (1, 2, 3), 0))
    write(t, "pq-zip", source_seed(read("pq", "1234567.zip"), (3,), 1))
    write(t, "plain-waypoints", source_seed(read("pq", "plain-waypoints.gpx"), (2, 255), 7))
    small = {
        "utf8-mark-blanks": b"\xef\xbb\xbf \r\n\t<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name><cache/></wpt></gpx>",
        "declaration": b"<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name><cache/></wpt></gpx>",
        "comment-first": b"<!-- a -->\n<?pi x?><gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name></wpt></gpx>",
        "prefixed-root": b"<g:gpx xmlns:g=\"u\"><g:wpt lat=\"1\" lon=\"2\"><g:name>W</g:name></g:wpt></g:gpx>",
        "doctype": b"<!DOCTYPE gpx>\n<gpx/>",
        "track-log": b"<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>",
        "broken": b"<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<name>GC1</nam></wpt></gpx>",
        "other-root": b"<kml><wpt lat=\"1\" lon=\"2\"/></kml>",
        "list-with-gpx": b"GC1,<gpx>,x\r\nGC2,y\n",
        "list-lt": b"<a,b,c\r\n",
        "list": MILL.encode("latin-1") + b"\r\n",
        "zip-head-only": b"PK\x03\x04",
        "pk-list": b"PK,x,y\r\n",
        "utf16le": b"\xff\xfe" + "<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name><cache/></wpt></gpx>".encode(
            "utf-16-le"),
        "utf16be-unmarked": "<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name></wpt></gpx>".encode("utf-16-be"),
        "utf16-text": "GC1,a,b\r\n".encode("utf-16-le"),
        "utf32": "\ufeff<gpx/>".encode("utf-32-le"),
    }
    for name, text in small.items():
        write(t, name, source_seed(text, (1,), 3))
        write(t, name + "-whole", source_seed(text, (255,), 0))


# FuzzStreamConvert: settings, chunk size, read size, workers, then the list.
STREAM_BOUNDS = ["-180.0", "180.0", "5.9", "10.5", "45.8", "47.8", "8.25", "47.5", "x", "1E400", ""]
STREAM_LENGTHS = ["40", "4", "0", "-3", "x"]
BREAKS = {"crlf": 0, "lf": 3, "cr": 4, "none": 5, "crcrlf": 6, "lfcr": 7}


def stream_seed(ops, types=0x3F, other=False, waypoints=False, leave_out=0, parts=0x0F, bounds=None,
                chunk=16, piece=0, workers=1):
    a = types | (0x40 if other else 0) | (0x80 if waypoints else 0)
    b = leave_out | parts << 3 | (0x80 if bounds else 0)
    out = bytearray([a, b])
    if bounds:
        out += bytes([STREAM_BOUNDS.index(x) for x in bounds[:4]] + [STREAM_LENGTHS.index(bounds[4])])
    w = 1 if workers == 1 else (workers - 2) << 3
    out += bytes([chunk - 1, piece, w])
    return bytes(out) + b"".join(ops)


def op(kind, brk="crlf", high=0):
    return bytes([BREAKS[brk] << 5 | high << 3 | kind])


# A cache: a picks the code (a % 5), the name (a >> 3), found (bit 7); b the
# latitude (b % 9) and longitude (b >> 4), fields without quotes when bit 7 of
# b and bit 6 of a are set; c the type (c % 11), the status (c >> 4) and a
# lower-case kind (bit 7).
def cache_op(a, b, c, brk="crlf"):
    return op(0, brk) + bytes([a, b, c])


def waypoint_op(a, b, brk="crlf"):
    return op(3, brk) + bytes([a, b])


def legacy_op(a, b, brk="crlf"):
    return op(5, brk) + bytes([a, b])


def raw_op(text, brk="none"):
    data = text.encode("latin-1") if isinstance(text, str) else text
    return b"".join(op(6, brk) + bytes([len(data[i:i + 255])]) + data[i:i + 255]
                    for i in range(0, len(data), 255))


def long_op(a, b, c, twice=False, brk="crlf"):
    return op(7, brk, 0) + bytes([1 if twice else 0, a, b, c])


NUL_OP = op(7, "none", 1)
EMPTY_OP = op(7, "crlf", 2)
SEVENTEEN_FIELDS_OP = op(7, "crlf", 3)


def stream_convert_seeds():
    t = "FuzzStreamConvert"
    pocket = [cache_op(0, 0, 0), cache_op(1 | 0x80, 1, 1), cache_op(2, 0x10, 2 | 0x10), waypoint_op(0x01, 0),
              waypoint_op(0x02 | 0x04, 0x10), cache_op(3, 2, 3 | 0x20), waypoint_op(0x40, 1),
              waypoint_op(0x80, 0xC0), cache_op(4, 0x80 | 3, 8, "lf"), legacy_op(0, 0)]
    write(t, "pocket-query", stream_seed(pocket))
    write(t, "pocket-query-choices", stream_seed(pocket, other=True, waypoints=True, leave_out=7, chunk=1, piece=3))
    write(t, "pocket-query-workers", stream_seed(pocket, waypoints=True, leave_out=2, chunk=5, workers=3))
    write(t, "waypoints-before-caches", stream_seed(pocket[3:5] + pocket[:3], waypoints=True, leave_out=1,
                                                    chunk=2, workers=2))
    with open(os.path.join(HERE, "..", "tests", "data", "pocket-query.db"), "rb") as f:
        listed = f.read()
    write(t, "pocket-query-list", stream_seed([raw_op(listed)], other=True, waypoints=True, chunk=40, piece=17))
    write(t, "breaks", stream_seed([legacy_op(0, 0, "cr"), cache_op(0, 0, 0, "lf"), legacy_op(1, 1, "crcrlf"),
                                    legacy_op(2, 2, "lfcr"), cache_op(1, 1, 1, "none"), legacy_op(3, 3, "cr")],
                                   chunk=1, piece=1))
    write(t, "bounds", stream_seed(pocket, bounds=["5.9", "10.5", "45.8", "47.8", "4"], chunk=64))
    write(t, "bad-bounds", stream_seed(pocket, bounds=["x", "1E400", "", "47.5", "x"], chunk=3))
    write(t, "failures", stream_seed([raw_op("\r\n\r\n\n"), legacy_op(0, 5), legacy_op(0, 6), legacy_op(0, 7),
                                      raw_op("a,b,c\r\n"), cache_op(0, 6, 0)], chunk=7, piece=2))
    write(t, "long-line", stream_seed([long_op(0, 0, 0), cache_op(1, 1, 1), long_op(1, 1, 1, twice=True, brk="cr"),
                                       cache_op(2, 2, 2)], chunk=64, piece=0))
    write(t, "nul", stream_seed([cache_op(0, 0, 0, "cr"), NUL_OP, cache_op(1, 1, 1)], chunk=4))
    write(t, "seventeen-fields", stream_seed([SEVENTEEN_FIELDS_OP, EMPTY_OP, waypoint_op(0, 0)], waypoints=True))


# FuzzPoiFormats: the piece size and last break, the distances, then the lines.
POI_COORDINATES = ["21474.83647", "-21474.83648", "21474.83648", "-21474.83649", "21474.836465", "21474.836475",
                   "-21474.836485", "-21474.836475", "21474.8364749999", "0.000005", "-0.000005", "0.0000049",
                   "0.000015", "179.9999950", "8.2500050", "-8.2500049", "8.2500000", "47.5000000", "-0.0000000",
                   "10.5490200", "12.4755600", "1.5E20", "1E18", "nan", "", "-", "-.", ".", "5.", ".5", "+5", " 5",
                   "5 ", "0x10", "000000000021474.83647", "99999999999", "2147483648", "4294967296.00000", "-00",
                   "1.2.3", "1,5", "90.0000000", "-90.0000001", "180.0000000", "-180.0000001", "180.0000049",
                   "90.00000001", "0090", "-180"]
POI_INTEGER_PARTS = ["0", "8", "179", "21474", "21473", "21475", "99999", "214748", "0021474", "90", "89", "91", "180",
                     "181", "00090"]
POI_TYPES = ["Traditional Cache", "Multi-cache", "Earthcache", "Parking Area", "", "Tra", "Unknown Cache",
             "Wherigo Cache"]
POI_DISTANCES = [0, 1, 250, 32767]


def poi_seed(lines, piece=1, unended=False, trad=0, waypoint=0, other=0):
    distances = POI_DISTANCES.index(trad) | POI_DISTANCES.index(waypoint) << 2 | POI_DISTANCES.index(other) << 4
    return bytes([(piece - 1) | (0x20 if unended else 0), distances]) + b"".join(lines)


def poi_coordinate(text):
    if text in POI_COORDINATES:
        return bytes([POI_COORDINATES.index(text)])
    # [-]INTEGER.DIGITS with INTEGER one of the table's.
    negative = text.startswith("-")
    integer, digits = text.lstrip("-").split(".")
    return bytes([0x40 | (1 if negative else 0) | 2 | 4, POI_INTEGER_PARTS.index(integer), len(digits)] +
                 [int(d) for d in digits])


def poi_line(lon, lat, comment, quoted=True, type_name="Traditional Cache", waypoint=False):
    data = comment.encode("latin-1")
    assert len(data) <= 24
    kind = POI_TYPES.index(type_name) | (8 if waypoint else 0) | (0 if quoted else 0x30)
    return bytes([kind, len(data)]) + data + poi_coordinate(lon) + poi_coordinate(lat)


def poi_raw(text):
    data = text.encode("latin-1")
    assert len(data) <= 40
    return bytes([0xF8, len(data)]) + data


def poi_formats_seeds():
    t = "FuzzPoiFormats"
    write(t, "readme", poi_seed([poi_line("8.2500000", "47.5000000", "W1;Trad;Smal;Mill, old"),
                                 poi_line("10.5490200", "12.4755600", "\"quoted\" <&> \xe4\x80\x81\x9d")]))
    write(t, "bounds", poi_seed([poi_line("21474.83647", "-21474.83648", "largest"),
                                 poi_line("-21474.836475", "21474.8364749999", "rounds in"),
                                 poi_line("0.000005", "-0.000005", "half away"),
                                 poi_line("179.9999950", "0.0000049", "carry")], piece=7))
    for i, (lon, lat) in enumerate([("21474.83648", "0.000015"), ("8.2500050", "-21474.83649"),
                                    ("21474.836475", "5."), ("1.5E20", "1E18"), ("nan", "5."), (".5", "-"),
                                    ("-.", "."), ("+5", " 5"), ("0x10", "1.2.3"), ("1,5", "99999999999")]):
        lines = [poi_line("8.2500000", "47.5000000", "before")] if i != 1 else []
        write(t, "refused-%02d" % i, poi_seed(lines + [poi_line(lon, lat, "refused"),
                                                       poi_line("-8.2500049", "-0.0000000", "after")], piece=3))
    write(t, "controls", poi_seed([poi_line("8.2500000", "47.5000000", "a\tb\x01c\x1f\x7f"),
                                   poi_line("8.2500000", "47.5000000", "unquoted, \"", quoted=False)]))
    write(t, "raw-lines", poi_seed([poi_raw("no commas"), poi_raw("1,2"), poi_raw(""), poi_raw("1\t,2,\"x\"")],
                                   unended=True))
    write(t, "unended", poi_seed([poi_line("8.2500000", "47.5000000", "last")], piece=32, unended=True))
    write(t, "world-edges", poi_seed([poi_line("180.0000000", "90.0000000", "corner"),
                                      poi_line("-180", "0090", "plain corner"),
                                      poi_line("-180.0000001", "47.5000000", "west of the world"),
                                      poi_line("8.2500000", "-90.0000001", "south of the world"),
                                      poi_line("180.0000049", "90.00000001", "rounds onto the edge"),
                                      poi_line("nan", "47.5000000", "no number"),
                                      poi_line("8.2500000", "47.5000000", "kept")], piece=5))
    write(t, "distances", poi_seed([poi_line("8.2500000", "47.5000000", "trad"),
                                    poi_line("8.2500000", "47.5000000", "parking", type_name="Parking Area",
                                             waypoint=True),
                                    poi_line("8.2500000", "47.5000000", "earth", type_name="Earthcache"),
                                    poi_line("8.2500000", "47.5000000", "multi", type_name="Multi-cache")],
                                   trad=250, waypoint=32767, other=1))
    spread = []
    for i in range(45):
        lon = "%s%s.%05d" % ("-" if i % 3 == 0 else "", POI_INTEGER_PARTS[(i * 7) % 3], (i * 7919) % 100000)
        lat = "%s%s.%05d" % ("-" if i % 4 == 1 else "", ["0", "8", "89"][(i * 5) % 3], (i * 104729) % 100000)
        spread.append(poi_line(lon, lat, "p%d" % i))
    write(t, "ov2-blocks", poi_seed(spread, piece=31))
    write(t, "ov2-blocks-by-latitude", poi_seed(
        [poi_line("8.%05d" % (i % 3), "%s.%05d" % (["0", "8", "89"][i % 3], i), "q%d" % i) for i in range(41)]))

def main():
    for t in ["FuzzSplitCacheLine", "FuzzDecimalFromText", "FuzzIntegerFromText",
              "FuzzFormatFixed", "FuzzTextPane", "FuzzConvertCacheLine", "FuzzGpxReader",
              "FuzzConvertOptions", "FuzzCacheListSource", "FuzzStreamConvert", "FuzzPoiFormats"]:
        clear_seeds(t)
    convert_options_seeds()
    cache_list_source_seeds()
    stream_convert_seeds()
    poi_formats_seeds()

    with open(os.path.join(HERE, "..", "tests", "data", "pocket-query.gpx"), "rb") as f:
        pocket_query = f.read()
    write("FuzzGpxReader", "pocket-query", gpx_file_seed(pocket_query, 64))
    for name, text in GPX_SMALL.items():
        write("FuzzGpxReader", name, gpx_file_seed(text))
    # Options: bits 0-2 the encoding (0 UTF-8, 1 UTF-8 with a mark, 2 UTF-8
    # undeclared, 3 windows-1252, 4 ISO-8859-1, 5 US-ASCII, 6 UTF-16LE,
    # 7 UTF-16BE), bit 3 a byte-order mark for UTF-16.
    write("FuzzGpxReader", "built", gpx_built_seed(0x1234, 0, [GPX_MILL, GPX_PARKING, GPX_ARCHIVED]))
    write("FuzzGpxReader", "built-waypoints", gpx_built_seed(0x0101, 1, [GPX_STAGE, GPX_GSAK, GPX_GSAK_CHILD]))
    write("FuzzGpxReader", "built-controls", gpx_built_seed(0x0202, 2, [GPX_CONTROLS, GPX_PARKING]))
    write("FuzzGpxReader", "built-windows-1252", gpx_built_seed(0x0303, 3, [GPX_ARCHIVED, GPX_CONTROLS]))
    write("FuzzGpxReader", "built-latin-1", gpx_built_seed(0x0404, 4, [GPX_ARCHIVED, GPX_MILL]))
    write("FuzzGpxReader", "built-ascii", gpx_built_seed(0x0505, 5, [GPX_ARCHIVED, GPX_MILL]))
    write("FuzzGpxReader", "built-utf16le-bom", gpx_built_seed(0x0606, 6 | 8, [GPX_MILL, GPX_PARKING]))
    write("FuzzGpxReader", "built-utf16be", gpx_built_seed(0x0707, 7, [GPX_ARCHIVED, GPX_STAGE]))
    write("FuzzGpxReader", "built-long", gpx_built_seed(0x0808, 0, [GPX_LONG, GPX_PARKING]))

    for name, line in SPLIT_LINES.items():
        write("FuzzSplitCacheLine", name, line)

    for i, text in enumerate(DECIMALS_ACCEPTED):
        write("FuzzDecimalFromText", "accepted-%02d" % i, bytes([6]) + text.encode("latin-1"))
    for i, text in enumerate(DECIMALS_REJECTED):
        write("FuzzDecimalFromText", "rejected-%02d" % i, bytes([5]) + text.encode("latin-1"))
    write("FuzzDecimalFromText", "comma-separator", bytes([0x80 | 6]) + b"1,5")
    write("FuzzDecimalFromText", "long-fraction", bytes([6]) + b"." + b"9" * 4900)
    write("FuzzDecimalFromText", "long-integer", bytes([6]) + b"9" * 4940)

    for i, text in enumerate(INTEGERS):
        write("FuzzIntegerFromText", "%02d" % i, text)

    for i, (text, d) in enumerate(FIXED_TEXTS):
        write("FuzzFormatFixed", "value-%02d" % i, fixed_seed(float(text), d))
    write("FuzzFormatFixed", "comma", fixed_seed(8.25, 6, comma=True))
    write("FuzzFormatFixed", "largest", fixed_seed(1.7976931348623157e308, 6))
    write("FuzzFormatFixed", "dyadic-quarter", dyadic_seed(33, 2, 6))   # 8.25
    write("FuzzFormatFixed", "dyadic-half", dyadic_seed(95, 1, 5))      # 47.5
    write("FuzzFormatFixed", "dyadic-tie", dyadic_seed(-1, 5, 4))       # -0.03125

    write("FuzzTextPane", "mixed", pane_ops(("set", "a\nb\rc\r\nd")))
    write("FuzzTextPane", "lf-cr", pane_ops(("set", "\n\r"), ("own-lf",), ("own-cr",)))
    write("FuzzTextPane", "cr-cr-lf", pane_ops(("take", "\r\r\n")))
    write("FuzzTextPane", "nul", pane_ops(("set", "ab\r\ncd\0ef\r\n"), ("set", "\0abc")))
    write("FuzzTextPane", "appends", pane_ops(("append", "a"), ("append", "b")))
    write("FuzzTextPane", "append-unbroken", pane_ops(("set", "x"), ("append", "a"), ("append", "b"),
                                                      ("append", ""), ("append", "")))
    write("FuzzTextPane", "long-line", pane_ops(("long", 105, "a"), ("append", "short")))
    write("FuzzTextPane", "capacity", pane_ops(("set", "12345678"), ("set", "1234\n5678"),
                                               ("set", "12345678\0tail"), capacity=129))
    write("FuzzTextPane", "utf16", pane_ops(("set", "\xff\xfeA\0B\0\r\0\n\0")))
    write("FuzzTextPane", "final-breaks", pane_ops(("set", "x\r\n\r\n"), ("append", "y")))

    rows = {
        "all-flags": dict(),
        "length-4": dict(length="4"),
        "type-and-text": dict(parts=0x0A),
        "only-waypoint": dict(parts=0x01),
        "no-comment": dict(parts=0x00),
        "traditional-off": dict(types=0x3E),
        "on-lower-bound": dict(lon_min="8.25"),
        "empty-length": dict(length=""),
        "comma-separator": dict(comma=True),
    }
    for name, kw in rows.items():
        write("FuzzConvertCacheLine", name, convert_seed([MILL], **kw))
    write("FuzzConvertCacheLine", "failures", convert_seed([
        "", "    ", "Code,Name,a,b,c,Lat,Lon,Type,Size,WP", "a,b,c,d,e,1E400,8",
        "a,b,c,d,e,47.5", "a,b,c,d,e,47.5,east", "a,b,c,d,e,47.5,8.25", "a,b,c,d,e,47.5,180",
        "a,b,c,d,e,47.5,8.25,Trad", "a,b,c,d,e,47.5,8.25,Trad,Micro"]))
    write("FuzzConvertCacheLine", "bounds", convert_seed([
        "a,b,c,d,e,1,8.1,Trad,S,W", "a,b,c,d,e,1,47.1,Trad,S,W", "a,b,c,d,e,47.5,180.0,Trad,S,W",
        "a,b,c,d,e,-180,8,Trad,S,W"], lon_min="8.1", lon_max="x"))
    write("FuzzConvertCacheLine", "digits", convert_seed([
        "a,b,c,d,e,1,-0.0000004,Trad,S,W", "a,b,c,d,e,1,-0.0000006,Trad,S,W",
        "a,b,c,d,e,179.9999995,1,Trad,S,W", "a,b,c,d,e,12.475555,10.5490195,Trad,S,W",
        "a,b,c,d,e,1,1.5E20,Trad,S,W"], lon_max="1E400"))
    write("FuzzConvertCacheLine", "types", convert_seed([
        "a,b,c,d,e,1,2,Tra,S,W", "a,b,c,d,e,1,2,traditional,S,W", "a,b,c,d,e,1,2,Letterbox,S,W",
        "a,b,c,d,e,1,2,Unknown Cache,S,W", 'a,b,c,d,e,1,2,"Unknown Cache",S,W',
        'a,"say ""hi"", ok;",c,d,e,1,2,Webcam,"x,y","W""1"', "a,\xe4\xf6,c,d,e,1,2,Event,\xb0,W",
        'a,b,c,d,e," 47.5 ",8,Virtual,S,W', 'a,b,c,d,e,"\t47.5",8,Virtual,S,W'], types=0x3D,
        length="-3"))


if __name__ == "__main__":
    main()
