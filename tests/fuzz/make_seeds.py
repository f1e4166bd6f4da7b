#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_text_store (tests/fuzz/corpus): a few operation
sequences in the target's encoding. Run it again after changing the encoding."""
import os

here = os.path.dirname(os.path.abspath(__file__))
ADD, INSERT, DELETE, PUT, PUTLINE, SETTEXT, WRAP, MARGIN, CLEAR, OBJECT, EXTEND, LOOKUP, REPLACE = (
    0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13)
LETTERS = "abcdefgh    \t.\r\n"


def margin(m):  # the target reads Range(-3, 30): -3 + byte % 34
    return bytes([m + 3])


def string(text):  # plain characters are bytes below 0x60 that index LETTERS
    out = bytes([len(text)])
    for ch in text:
        out += bytes([LETTERS.index(ch)]) if ch in LETTERS else ch.encode("latin-1")
    return out


def replace(offset, removed, text, more=None, checks=(0, 0, 0)):
    """A replace at byte offset (Range(-2, length + 2): the byte is offset + 2 for a text
    that long), removing a few characters (Range(-1, 12): removed + 1), of text and, when
    given, CR LF and more; then the bytes of the range-text and offset checks."""
    out = bytes([REPLACE, offset + 2, 1, removed + 1]) + string(text)
    out += (bytes([1]) + string(more)) if more is not None else bytes([0])
    return out + bytes(checks)


def seq(first_margin, *ops):
    return margin(first_margin) + b"".join(ops)


seeds = {
    "adds_and_wrap": seq(10, bytes([ADD]) + string("abc def gh abcdef ab cd ef"),
                         bytes([ADD]) + string("a" * 30), bytes([ADD]) + string(""),
                         bytes([MARGIN]) + margin(4), bytes([WRAP]), bytes([WRAP])),
    "set_text_breaks": seq(6, bytes([SETTEXT]) + string("ab\rcd\n\ref") + string("gh ab")
                           + string("x\x00y") + b"\x01", bytes([PUTLINE, 2]) + string("hhh ggg")),
    "put_lines": seq(3, bytes([ADD]) + string("aaa bbb ccc ddd"), bytes([PUTLINE, 1]) + string("e"),
                     bytes([PUTLINE, 0]) + string("abcdefgh abcdefgh"), bytes([PUT, 1]) + string("z"),
                     bytes([OBJECT, 0]), bytes([PUTLINE, 0]) + string("q")),
    "extend_to_caret": seq(5, bytes([EXTEND, 4, 9]), bytes([ADD]) + string("abcdefgh"),
                           bytes([EXTEND, 2, 14]), bytes([WRAP]), bytes([EXTEND, 7, 3])),
    "insert_delete": seq(8, bytes([INSERT, 1]) + string("one"), bytes([INSERT, 1]) + string("two two"),
                         bytes([INSERT, 0]) + string("three"), bytes([DELETE, 2]),
                         bytes([DELETE, 9]), bytes([INSERT, 7]) + string("x"), bytes([CLEAR])),
    "margins": seq(0, bytes([ADD]) + string("a b  c   d"), bytes([MARGIN]) + margin(-1),
                   bytes([MARGIN]) + margin(-3), bytes([MARGIN]) + margin(1),
                   bytes([MARGIN]) + margin(0), bytes([LOOKUP, 5, 40, 3, 2, 1])),
    "long_paragraph": seq(20, bytes([ADD, 0xF4]) + bytes([i % 16 for i in range(160)]),
                          bytes([PUTLINE, 3]) + string("ab ab ab"), bytes([LOOKUP, 3, 100, 6, 10, 3])),
    # The text of set_text_breaks is "ab\rcd\n\ref" "\r\n" "gh ab" "\n" "x\0y": offsets
    # 2 and 3 stand between a lone CR and what follows, 13 between a CR and its LF.
    "replace_breaks": seq(4, bytes([SETTEXT]) + string("ab\rcd\n\ref") + string("gh ab")
                          + string("x\x00y") + b"\x01",
                          replace(13, 0, "x"), replace(2, 1, "\n"), replace(3, 0, "\r", "q"),
                          replace(0, 2, "", ""), replace(5, 4, "ab cd ef gh", "h\n", (3, 20, 7)),
                          bytes([WRAP]), replace(1, 12, "abc\r\n\r\nd", "e", (30, 1, 9))),
    "replace_wrapped": seq(3, bytes([ADD]) + string("aaa bbb ccc ddd eee"), bytes([ADD]) + string("f g h"),
                           replace(6, 3, "x y z", "w"), replace(22, 1, ""), replace(4, 0, "\r\n"),
                           bytes([MARGIN]) + margin(0), replace(0, 12, "a b", "c d", (1, 40, 5))),
}
os.makedirs(os.path.join(here, "corpus"), exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, "corpus", name), "wb") as f:
        f.write(data)
