// The mouse: clicks, drag with auto-scroll, double click, wheel, word under the mouse, context popup.
