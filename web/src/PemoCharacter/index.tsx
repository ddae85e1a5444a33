import { isDesktopHost } from '../userPreferences';

// The character on its 180 x 220 stage. Until the sprite renderer arrives it shows the first frame
// of the idle strip (frames are drawn at 2x, 360 x 440); a plain browser has no sprites to serve,
// so it shows a name mark instead.
export function PemoCharacter({ bubbleText }: { bubbleText?: string | null }) {
  const title = bubbleText ?? undefined;
  return (
    <div className="pet-stage">
      {isDesktopHost() ? (
        <div className="character-still" role="img" aria-label="汀禾" title={title} />
      ) : (
        <div className="character-placeholder" title={title}>
          汀禾
        </div>
      )}
    </div>
  );
}
