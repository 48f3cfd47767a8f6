// What a message holds: nine characters of a 32-character alphabet, one 5-bit symbol each.
export const ALPHABET = '0123456789abcdefghijklmnopqrstuv';
export const MESSAGE_LENGTH = 9;

const ACCEPTED = new Set([...ALPHABET, ...ALPHABET.toUpperCase()]);

/** Whether a single character may stand in a message (upper case is accepted). */
export function isMessageCharacter(character) {
  return ACCEPTED.has(character);
}
