// What a message holds: nine characters of a 32-character alphabet, one 5-bit symbol each.

/** The letters a message may hold, "0" to "9" and "a" to "v" (upper case is accepted too). */
export const ALPHABET = '0123456789abcdefghijklmnopqrstuv';
/** Characters in a message. */
export const MESSAGE_LENGTH = 9;

const ACCEPTED = new Set([...ALPHABET, ...ALPHABET.toUpperCase()]);

/** Whether a single character may stand in a message (upper case is accepted). */
export function isMessageCharacter(character) {
  return ACCEPTED.has(character);
}
