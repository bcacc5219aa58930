#!/usr/bin/env python3
"""Writes the seed corpus of the data file fuzzer into fuzz/corpus/.

Valid files of the program's layout (17 columns) with every variant tag, and the malformed
cases the reader must refuse cleanly. Files found by fuzzing are added beside these with a
name saying what they broke.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")

S, I, D, V = "TcxStringValueType", "TcxIntegerValueType", "TcxDateTimeValueType", "TcxVariantValueType"
COLUMNS = [S, I, D, I, S, S, I, I, I, V, D, I, V, D, I, I, I]


def lstr(b):
    return struct.pack("<i", len(b)) + b


def header(n_rows, columns=COLUMNS, signature=b"DataController1", count=None):
    out = lstr(signature) + struct.pack("<i", len(columns) if count is None else count)
    for name in columns:
        out += lstr(name.encode())
    return out + struct.pack("<i", n_rows)


def val_s(text):
    return b"\x00" + lstr(text)


def val_i(v):
    return b"\x00" + struct.pack("<i", v)


def val_d(v):
    return b"\x00" + struct.pack("<d", v)


NULL = b"\x01"


def val_v(payload):
    return b"\x00" + payload


def short_str(b):
    return b"\x06" + bytes([len(b)]) + b


PATTERN = bytes(range(40))


def event_row(rid=1, caption=b"Meeting", start=46000.375, recurrence=short_str(PATTERN),
              resource=NULL, etype=0):
    return (b"\x00" + struct.pack("<i", rid) + val_s(caption) + val_i(etype) +
            val_d(start + 1 / 288) + val_i(0x20000000) + val_s(b"") + val_s(b"") + val_i(6) +
            NULL + val_i(-1) + val_v(recurrence) + val_d(start - 15 / 1440) + val_i(15) +
            resource + val_d(start) + val_i(2) + NULL + NULL)


def ext(m, se):
    return b"\x05" + struct.pack("<QH", m, se)


def lst(*items):
    return b"\x01\x02" + bytes([len(items)]) + b"".join(items)


VARIANTS = {
    "null": b"\x00",
    "empty": b"\x0d",
    "int8": b"\x02\x80",
    "int16": b"\x03\x00\x80",
    "int32": b"\x04\xff\xff\xff\x7f",
    "extended_one": ext(0x8000000000000000, 0x3FFF),
    "extended_denormal": ext(1, 0),
    "extended_inf": ext(0x8000000000000000, 0xFFFF),
    "extended_nan": ext(0xC000000000000001, 0x7FFF),
    "extended_unnormal": ext(0x4000000000000000, 0x3FFF),
    "extended_overflow": ext(0xFFFFFFFFFFFFFFFF, 0x7FFE),
    "false_true": lst(b"\x08", b"\x09"),
    "long_string": b"\x0c" + lstr(b"r" * 300),
    "single": b"\x0f" + struct.pack("<f", 1.5),
    "currency": b"\x10" + struct.pack("<q", -123456789),
    "date": b"\x11" + struct.pack("<d", 45000.5),
    "wide": b"\x12" + struct.pack("<i", 3) + "h\u00e9\u20ac".encode("utf-16-le"),
    "list_mixed": lst(b"\x02\x01", b"\x06\x01a", lst(b"\x00", b"\x0d")),
    "list_count16": b"\x01\x03\x02\x00\x09\x08",
    "list_count_other_tag": b"\x01\x0d\x01\x00\x00\x00\x09",
    "packed_resources": short_str(struct.pack("<ii", 8204, 15) + lst(b"\x02\x01", b"\x02\x02")),
}


def nested(depth):
    return b"\x01\x02\x01" * depth + b"\x02\x2a"


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("valid_empty_storage.dat", header(0))
    write("valid_one_event.dat", header(1) + event_row())
    write("valid_three_events.dat", header(3) + event_row(1) + event_row(5, b"Lunch") +
          event_row(3, b"x" * 300, recurrence=b"\x0c" + lstr(PATTERN), etype=1))
    write("valid_empty_row.dat", header(2) + b"\x01" + event_row(4))
    write("valid_all_null_id7.dat", header(1) + b"\x00" + struct.pack("<i", 7) + NULL * 17)
    write("valid_negative_row_count.dat", header(-5))
    write("valid_trailing_data.dat", header(1) + event_row() + b"trailing bytes")
    write("valid_repeated_ids.dat", header(2) + event_row(9) + event_row(9))
    write("valid_id_max.dat", header(1) + event_row(0x7FFFFFFF))
    for name, payload in VARIANTS.items():
        write("variant_%s.dat" % name, header(1) + event_row(resource=val_v(payload)))
    write("variant_nested_at_limit.dat", header(1) + event_row(resource=val_v(nested(32))))
    write("bad_nested_too_deep.dat", header(1) + event_row(resource=val_v(nested(33))))
    write("bad_nested_very_deep.dat", header(1) + event_row(resource=val_v(nested(5000))))
    for tag in (7, 10, 11, 14, 19, 255):
        write("bad_tag_%d.dat" % tag, header(1) + event_row(resource=val_v(bytes([tag]) + b"\0" * 8)))
    write("bad_signature.dat", header(0, signature=b"DataController2"))
    write("bad_signature_huge_length.dat", struct.pack("<i", 0x7FFFFFFF) + b"DataController1")
    write("bad_column_count.dat", header(0, count=16))
    cols = list(COLUMNS)
    cols[2] = I
    write("bad_third_column_name.dat", header(0, columns=cols))
    write("bad_column_name_case.dat", header(0, columns=[c.lower() for c in COLUMNS]))
    full = header(1) + event_row()
    write("bad_truncated_mid_row.dat", full[:len(full) - 40])
    write("bad_truncated_header.dat", full[:200])
    write("bad_twenty_bytes.dat", full[:20])
    write("bad_huge_row_count.dat", header(0x7FFFFFFF) + event_row())
    write("bad_string_length_huge.dat", header(1) + b"\x00\x01\x00\x00\x00\x00" +
          struct.pack("<i", 0x7FFFFFF0) + b"abc")
    write("bad_string_length_negative.dat", header(1) + b"\x00\x01\x00\x00\x00\x00" +
          struct.pack("<i", -1) + b"abc")
    write("bad_list_count_huge.dat", header(1) + event_row(resource=val_v(b"\x01\x04\xff\xff\xff\x7f\x00")))
    write("bad_wide_length_huge.dat", header(1) + event_row(resource=val_v(b"\x12\xff\xff\xff\x3f\x00")))
    write("empty_file.dat", b"")
    # Counts the bytes could satisfy but that cost far more than the bytes in memory.
    write("valid_many_empty_rows.dat", header(50000) + b"\x01" * 50000)
    write("bad_count_matching_bytes_zero_rows.dat", header(100000) + b"\x00" * 100000)
    write("bad_rows_over_limit.dat", header(4000001) + event_row())
    claiming = b"\x01\x04" + struct.pack("<i", 200000)
    write("bad_nested_lists_claiming_all_bytes.dat",
          header(1) + event_row(resource=val_v(claiming * 32 + b"\x00" * 200000)))
    at_limit = b"\x01\x04" + struct.pack("<i", 65536) + b"\x00" * 65536
    write("variant_list_at_element_limit.dat", header(1) + event_row(resource=val_v(at_limit)))
    past_limit = b"\x01\x04" + struct.pack("<i", 65537) + b"\x00" * 65537
    write("bad_list_past_element_limit.dat", header(1) + event_row(resource=val_v(past_limit)))
    inner = claiming * 32 + b"\x00" * 1000
    packed = struct.pack("<ii", 8204, 8 + len(inner)) + inner
    write("variant_packed_resources_claiming_all_bytes.dat",
          header(1) + event_row(resource=val_v(b"\x0c" + lstr(packed))))


if __name__ == "__main__":
    main()
