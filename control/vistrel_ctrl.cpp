// The control shell.
