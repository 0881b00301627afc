// The translation unit that the windowed targets' shared precompiled header is made from.
