// How the page names the bands of the zoravel package to a person.
const LABELS = { audible: 'audible', nonaudible: 'non-audible', compression: 'compression', custom: 'custom' };

export function bandLabel(band) {
  return LABELS[band] ?? 'unknown';
}
