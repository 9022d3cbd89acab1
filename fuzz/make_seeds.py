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


def main():
    for t in ["FuzzSplitCacheLine", "FuzzDecimalFromText", "FuzzIntegerFromText",
              "FuzzFormatFixed", "FuzzTextPane", "FuzzConvertCacheLine", "FuzzGpxReader"]:
        clear_seeds(t)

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
