// A handle the library made for an object of this package: destroyed by close(), or, for one that
// is never closed, once its owner has been garbage-collected.
import { library } from './Library.js';

const forgotten = new FinalizationRegistry(({ pointer, destroy }) => library()[destroy](pointer));

export class LibraryHandle {
  #pointer;
  #destroy;
  #what;

  /** pointer: the handle; destroy: the name of the library's call that destroys it; what: its owner, for errors. */
  constructor(pointer, destroy, what) {
    this.#pointer = pointer;
    this.#destroy = destroy;
    this.#what = what;
    forgotten.register(this, { pointer, destroy }, this);
  }

  /** The handle; an Error once closed. */
  get pointer() {
    if (!this.#pointer) throw new Error(`zoravel: the ${this.#what} is closed`);
    return this.#pointer;
  }

  get closed() {
    return !this.#pointer;
  }

  close() {
    if (!this.#pointer) return;
    forgotten.unregister(this);
    library()[this.#destroy](this.#pointer);
    this.#pointer = 0;
  }
}
