// Runs inside a fresh benchmark page: validating the built-in script exactly as the shared module
// does when a page loads it. This bundle holds the validator and the script only, so the timed
// call is the page's very first validation.
import { validateCompanionProfile } from '../src/userPreferences/companionValidator';
import builtInProfile from '../src/userPreferences/defaultCompanionProfile.json';

function timed(run: () => unknown): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

export function runValidationBenchmark(rounds: number) {
  const validate = () => validateCompanionProfile(JSON.stringify(builtInProfile));
  const first = timed(validate);
  const warm = Array.from({ length: rounds }, () => timed(validate));
  return { first, warm };
}
