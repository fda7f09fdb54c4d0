// The ncurses front end (being written).
