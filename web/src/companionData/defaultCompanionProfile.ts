// The character's own script. The same file is the back end's built-in companion.json, byte for
// byte, so it is read here as data and validated once when the module loads.
import type { CompanionProfile } from './companionProfile';
import builtInProfile from './defaultCompanionProfile.json';
import { validateCompanionProfile } from './companionValidator';

export const defaultCompanionProfile: Readonly<CompanionProfile> = deepFreeze(
  validateCompanionProfile(JSON.stringify(builtInProfile)),
);

function deepFreeze<T>(value: T): T {
  if (value !== null && typeof value === 'object') {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}
