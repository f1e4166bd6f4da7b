// Clipboard exchange: copy, cut and paste in plain text with the CF_MEMOEX marker.
