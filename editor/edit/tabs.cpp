// Tabs and indentation: tab stops, smart tab, back tab, block indent and unindent.
