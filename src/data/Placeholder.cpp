// Takes no input, keeps no state and returns the constant 1.
int vespolarPlaceholder() { return 1; }
