// Saving when the world fights back: a file-size limit in the middle of a
// save, and MSGID serials of two instances at once.
