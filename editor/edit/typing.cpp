// Typed characters in insert and overwrite mode, case conversion, automatic word replacement.
