// Checks a message text as the user types it: nine characters of 0-9 and a-v, upper case accepted.
import { ALPHABET, MESSAGE_LENGTH } from './zoravel/index.js';

const ALLOWED = new Set([...ALPHABET, ...ALPHABET.toUpperCase()]);

// Returns { ok, message }: ok when the text can be sent, message saying why not (or that it can).
export function checkMessageText(text) {
  const characters = Array.from(text);
  const badIndex = characters.findIndex((c) => !ALLOWED.has(c));
  if (badIndex >= 0) {
    const shown = characters[badIndex] === ' ' ? 'a space' : `"${characters[badIndex]}"`;
    return {
      ok: false,
      message: `Not allowed: ${shown} at position ${badIndex + 1}. Use only 0-9 and a-v.`,
    };
  }
  if (characters.length === 0) {
    return { ok: false, message: `Type ${MESSAGE_LENGTH} characters of 0-9 and a-v.` };
  }
  if (characters.length < MESSAGE_LENGTH) {
    return {
      ok: false,
      message: `Too short: ${characters.length} of ${MESSAGE_LENGTH} characters.`,
    };
  }
  if (characters.length > MESSAGE_LENGTH) {
    return {
      ok: false,
      message: `Too long: ${characters.length} characters, a message holds exactly ${MESSAGE_LENGTH}.`,
    };
  }
  return { ok: true, message: 'Ready to send.' };
}
